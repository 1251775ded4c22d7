<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">
<TITLE>География, 6 класс. Материки и океаны</TITLE>
<MARK score="9"><b>5</b> (отлично)</MARK>
<MARK score="7"><b>4</b> (хорошо)</MARK>
<MARK score="5"><b>3</b> (удовлетворительно)</MARK>
<MARK><b>2</b> (неудовлетворительно)</MARK>
</head>
<body bgcolor="#F2FAF2">
<RES file="geography-6-result.htm">
<h2><INSERT item="testname"></h2>
<p>Тестируемый: <b><INSERT item="username"></b></p>
<p>Каждый вопрос оценивается в 2 балла. В вопросах с квадратиками отметьте все
верные ответы: за неверно отмеченный ответ снимается 1 балл. Грубая ошибка
в вопросе с кружками тоже стоит 1 балл.</p>

<h3>Материки</h3>
<DIVISION inquire="3">
<QUESTION qbgcolor="#D8F0D8" abgcolor="#F4FCF4">
Какой материк самый большой по площади?
<ANSWER score="0">Африка
<ANSWER score="2">Евразия
<ANSWER score="0">Северная Америка
<ANSWER score="0">Антарктида
<QUESTION qbgcolor="#D8F0D8" abgcolor="#F4FCF4">
Какой материк самый жаркий?
<ANSWER score="0">Австралия
<ANSWER score="0">Южная Америка
<ANSWER score="2">Африка
<ANSWER score="-1">Антарктида
<QUESTION qbgcolor="#D8F0D8" abgcolor="#F4FCF4">
На каком материке нет постоянного населения?
<ANSWER score="0">Австралия
<ANSWER score="0">Африка
<ANSWER score="0">Южная Америка
<ANSWER score="2">Антарктида
<QUESTION type="checkbox" qbgcolor="#D8F0D8" abgcolor="#F4FCF4">
Какие из этих гор находятся в Евразии?
<ANSWER score="1">Гималаи
<ANSWER score="-1">Анды
<ANSWER score="1">Уральские горы
<ANSWER score="-1">Кордильеры
<ANSWER score="-1">Драконовы горы
<QUESTION type="checkbox" qbgcolor="#D8F0D8" abgcolor="#F4FCF4">
Какие материки целиком расположены в Южном полушарии?
<ANSWER score="-1">Африка
<ANSWER score="1">Австралия
<ANSWER score="-1">Южная Америка
<ANSWER score="1">Антарктида
<QUESTION qbgcolor="#D8F0D8" abgcolor="#F4FCF4">
Какая вершина самая высокая в Африке?
<ANSWER score="0">Эльбрус
<ANSWER score="0">Аконкагуа
<ANSWER score="2">Килиманджаро
<ANSWER score="0">Джомолунгма
</DIVISION>

<h3>Океаны</h3>
<DIVISION inquire="2">
<QUESTION qbgcolor="#D6E9F8" abgcolor="#F2F8FD">
Какой океан самый большой?
<ANSWER score="2">Тихий
<ANSWER score="0">Атлантический
<ANSWER score="0">Индийский
<ANSWER score="0">Северный Ледовитый
<QUESTION qbgcolor="#D6E9F8" abgcolor="#F2F8FD">
Какой океан самый маленький?
<ANSWER score="0">Индийский
<ANSWER score="-1">Тихий
<ANSWER score="0">Атлантический
<ANSWER score="2">Северный Ледовитый
<QUESTION qbgcolor="#D6E9F8" abgcolor="#F2F8FD">
В каком океане находится Марианский жёлоб &mdash; самое глубокое место Мирового океана?
<ANSWER score="0">В Атлантическом
<ANSWER score="2">В Тихом
<ANSWER score="0">В Индийском
<ANSWER score="0">В Северном Ледовитом
<QUESTION type="checkbox" qbgcolor="#D6E9F8" abgcolor="#F2F8FD">
Какие океаны омывают Африку?
<ANSWER score="1">Атлантический
<ANSWER score="-1">Тихий
<ANSWER score="1">Индийский
<ANSWER score="-1">Северный Ледовитый
</DIVISION>

<p>Проверьте ответы и нажмите кнопку.</p>
</body>
</html>
