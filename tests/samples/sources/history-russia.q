<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">
<TITLE>История России с древнейших времён до конца XVII века</TITLE>
<MARK score="85%"><b>5</b> (отлично)</MARK>
<MARK score="65%"><b>4</b> (хорошо)</MARK>
<MARK score="45%"><b>3</b> (удовлетворительно)</MARK>
<MARK><b>2</b> (неудовлетворительно)</MARK>
</head>
<body bgcolor="#FBF6EC">
<LOG file="history-russia-journal.htm">
<h2><INSERT item="testname"></h2>
<p>Тестируемый: <b><INSERT item="username"></b>. Начало: <INSERT item="timedate"></p>

<h3>Древняя Русь</h3>
<DIVISION inquire="2">
<QUESTION qbgcolor="#EFE2C6" abgcolor="#FBF6EC">
В каком году произошло крещение Руси?
<ANSWER score="0">В 862 году
<ANSWER score="1">В 988 году
<ANSWER score="0">В 1147 году
<ANSWER score="0">В 1380 году
<QUESTION qbgcolor="#EFE2C6" abgcolor="#FBF6EC">
Кто командовал русским войском в Ледовом побоище 1242 года?
<ANSWER score="0">Дмитрий Донской
<ANSWER score="0">Юрий Долгорукий
<ANSWER score="1">Александр Невский
<ANSWER score="0">Иван Калита
<QUESTION qbgcolor="#EFE2C6" abgcolor="#FBF6EC">
В каком году Москва впервые упоминается в летописи?
<ANSWER score="1">В 1147 году
<ANSWER score="0">В 988 году
<ANSWER score="0">В 1240 году
<ANSWER score="0">В 1480 году
<QUESTION qbgcolor="#EFE2C6" abgcolor="#FBF6EC">
С именем какого князя связано появление свода законов &laquo;Русская правда&raquo;?
<ANSWER score="0">Ивана Грозного
<ANSWER score="1">Ярослава Мудрого
<ANSWER score="0">Петра I
<ANSWER score="0">Александра Невского
</DIVISION>

<h3>Московское государство</h3>
<DIVISION inquire="2">
<QUESTION qbgcolor="#EFE2C6" abgcolor="#FBF6EC">
В каком году состоялась Куликовская битва?
<ANSWER score="0">В 1242 году
<ANSWER score="1">В 1380 году
<ANSWER score="0">В 1480 году
<ANSWER score="0">В 1612 году
<QUESTION qbgcolor="#EFE2C6" abgcolor="#FBF6EC">
Кто первым из московских государей венчался на царство?
<ANSWER score="0">Иван III
<ANSWER score="0">Василий III
<ANSWER score="1">Иван IV Грозный
<ANSWER score="0">Михаил Фёдорович Романов
<QUESTION qbgcolor="#EFE2C6" abgcolor="#FBF6EC">
В каком году &laquo;стояние на реке Угре&raquo; завершило ордынское иго?
<ANSWER score="0">В 1380 году
<ANSWER score="0">В 1552 году
<ANSWER score="1">В 1480 году
<ANSWER score="0">В 1613 году
<QUESTION type="checkbox" qbgcolor="#EFE2C6" abgcolor="#FBF6EC">
Какие события произошли в XVII веке?
<ANSWER score="1">Освобождение Москвы ополчением Минина и Пожарского
<ANSWER score="-1">Куликовская битва
<ANSWER score="1">Избрание на царство Михаила Романова
<ANSWER score="-1">Крещение Руси
<ANSWER score="1">Принятие Соборного уложения
</DIVISION>

<p>Проверьте ответы и нажмите кнопку.</p>
</body>
</html>
