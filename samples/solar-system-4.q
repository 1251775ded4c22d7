<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">
<TITLE>Окружающий мир, 4 класс. Солнечная система</TITLE>
<MARK score="90%"><b>5</b> (отлично)</MARK>
<MARK score="70%"><b>4</b> (хорошо)</MARK>
<MARK score="50%"><b>3</b> (удовлетворительно)</MARK>
<MARK><b>2</b> (неудовлетворительно)</MARK>
</head>
<body bgcolor="#F4F7FF">
<h2><INSERT item="testname"></h2>
<p>Ученик: <b><INSERT item="username"></b>. Дата: <INSERT item="timedate"></p>

<h3>Выберите ответ</h3>
<DIVISION inquire="2">
<QUESTION>Какая планета ближе всех к Солнцу?
<ANSWER score="0">Венера
<ANSWER score="1">Меркурий
<ANSWER score="0">Марс
<QUESTION type="checkbox">Какие планеты называют газовыми гигантами? Отметьте все верные ответы.
<ANSWER score="1">Юпитер
<ANSWER score="-1">Марс
<ANSWER score="1">Сатурн
<ANSWER score="-1">Земля
</DIVISION>

<h3>Впишите ответ</h3>
<p>Ответ пишите словами или числом; большие и маленькие буквы не различаются.</p>
<DIVISION inquire="4">
<QUESTION type="text">Как называется естественный спутник Земли?
<ANSWER score="2">Луна
<QUESTION type="text" feedback="Наша Галактика видна на ночном небе как светлая полоса.">Как называется галактика, в которой находится Солнечная система?
<ANSWER score="2">Млечный Путь
<ANSWER score="1">Млечный*
<QUESTION type="number">Сколько планет в Солнечной системе?
<ANSWER score="2">8
<QUESTION type="number">За сколько суток Земля делает полный оборот вокруг Солнца? Можно с десятичной дробью.
<ANSWER score="2" tolerance="1">365,25
</DIVISION>

<h3>Расставьте и сопоставьте</h3>
<DIVISION inquire="2">
<QUESTION type="order">Расставьте планеты по удалённости от Солнца, начиная с ближайшей.
<ANSWER score="1">Меркурий
<ANSWER score="1">Венера
<ANSWER score="1">Земля
<ANSWER score="1">Марс
<QUESTION type="match">Подберите к каждой планете её особенность.
<ANSWER score="1" match="самая большая планета">Юпитер
<ANSWER score="1" match="яркие кольца">Сатурн
<ANSWER score="1" match="красная планета">Марс
<ANSWER match="ближе всех к Солнцу">
</DIVISION>
<INSERT item="submitbutton">
</body>
</html>
