<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">
<TITLE>Математика, 5 класс. Обыкновенные дроби</TITLE>
<MARK score="85%"><b>5</b> (отлично)</MARK>
<MARK score="65%"><b>4</b> (хорошо)</MARK>
<MARK score="45%"><b>3</b> (удовлетворительно)</MARK>
<MARK><b>2</b> (неудовлетворительно)</MARK>
</head>
<body bgcolor="#FFFFF0">
<LOG file="fractions-5-journal.htm">
<h2><INSERT item="testname"></h2>
<p>Тестируемый: <b><INSERT item="username"></b><br>
Начало: <INSERT item="timedate"></p>
<p>В вопросах с кружками выберите один ответ, в вопросах с квадратиками
отметьте все верные ответы.</p>

<h3>Сравнение и сокращение дробей</h3>
<DIVISION inquire="2">
<QUESTION qbgcolor="#E0ECFF" abgcolor="#F5F9FF">
Какая из дробей наибольшая?
<ANSWER score="0">2/3
<ANSWER score="1">3/4
<ANSWER score="0">5/8
<ANSWER score="0">7/12
<QUESTION qbgcolor="#E0ECFF" abgcolor="#F5F9FF">
Сократите дробь 12/18.
<ANSWER score="1">2/3
<ANSWER score="0">3/4
<ANSWER score="0">3/2
<ANSWER score="0">6/8
<QUESTION type="checkbox" qbgcolor="#E0ECFF" abgcolor="#F5F9FF">
Какие из дробей равны 1/2?
<ANSWER score="1">2/4
<ANSWER score="1">5/10
<ANSWER score="-1">3/5
<ANSWER score="-1">4/6
<QUESTION qbgcolor="#E0ECFF" abgcolor="#F5F9FF">
Какая из дробей правильная?
<ANSWER score="0">7/5
<ANSWER score="0">9/9
<ANSWER score="1">5/7
<ANSWER score="0">11/3
</DIVISION>

<h3>Действия с дробями</h3>
<DIVISION inquire="2">
<QUESTION qbgcolor="#E0ECFF" abgcolor="#F5F9FF">
Вычислите: 1/3 + 1/6.
<ANSWER score="0">2/9
<ANSWER score="1">1/2
<ANSWER score="0">1/9
<ANSWER score="0">2/3
<QUESTION qbgcolor="#E0ECFF" abgcolor="#F5F9FF">
Вычислите: 2/5 &middot; 5/8.
<ANSWER score="0">7/13
<ANSWER score="0">3/8
<ANSWER score="1">1/4
<ANSWER score="0">2/5
<QUESTION qbgcolor="#E0ECFF" abgcolor="#F5F9FF">
Вычислите: 3/4 &minus; 1/2.
<ANSWER score="1">1/4
<ANSWER score="0">1/2
<ANSWER score="0">1
<ANSWER score="0">5/4
</DIVISION>

<p>Вопросов в тесте: <INSERT item="questionnumber">. Проверьте ответы и нажмите кнопку.</p>
<INSERT item="submitbutton">
</body>
</html>
