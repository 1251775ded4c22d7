<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">
<TITLE>Русский язык, 5 класс. Орфография и пунктуация</TITLE>
<MARK score="6"><b>5</b> (отлично)</MARK>
<MARK score="5"><b>4</b> (хорошо)</MARK>
<MARK score="3"><b>3</b> (удовлетворительно)</MARK>
<MARK score="-10"><b>2</b> (неудовлетворительно)</MARK>
</head>
<body bgcolor="#FFF8F0">
<h2><INSERT item="testname"></h2>
<p>Ученик: <b><INSERT item="username"></b>. Дата: <INSERT item="timedate"></p>
<p>Каждый вопрос оценивается в 2 балла. Точки (..) обозначают пропущенную букву.</p>

<h3>Правописание гласных в корне слова</h3>
<DIVISION inquire="2">
<QUESTION qbgcolor="#FBE3C8" abgcolor="#FFF4E8">
В каком слове пропущена буква <b>е</b>?
<ANSWER score="0">г..ра
<ANSWER score="2">з..мля
<ANSWER score="0">тр..ва
<ANSWER score="0">в..да
<QUESTION type="checkbox" qbgcolor="#FBE3C8" abgcolor="#FFF4E8">
Отметьте слова, в которых пропущена буква <b>и</b>.
<ANSWER score="1">з..ма
<ANSWER score="-1">м..дведь
<ANSWER score="1">л..нейка
<ANSWER score="-1">с..стра
<QUESTION qbgcolor="#FBE3C8" abgcolor="#FFF4E8">
Какое слово является проверочным для слова <b>сторожить</b>?
<ANSWER score="0">сторона
<ANSWER score="0">строить
<ANSWER score="2">сторож
<ANSWER score="0">стража
<QUESTION skip qbgcolor="#FBE3C8" abgcolor="#FFF4E8">
В каком слове после шипящего на конце пишется мягкий знак?
<ANSWER score="0">мяч..
<ANSWER score="2">ноч..
<ANSWER score="0">врач..
<ANSWER score="0">шалаш..
<QUESTION qbgcolor="#FBE3C8" abgcolor="#FFF4E8">
В каком слове пропущена буква <b>о</b>?
<ANSWER score="0">в..сна
<ANSWER score="0">л..сной
<ANSWER score="0">д..ревья
<ANSWER score="2">г..лубой
</DIVISION>

<h3>Пунктуация</h3>
<DIVISION inquire="1">
<QUESTION qbgcolor="#FBE3C8" abgcolor="#FFF4E8">
В каком предложении пропущена запятая?
<ANSWER score="0">Дети читали и рисовали.
<ANSWER score="2">Светило солнце и пели птицы.
<ANSWER score="0">Мама купила хлеб и молоко.
<ANSWER score="0">Ветер шумел в листве.
<QUESTION qbgcolor="#FBE3C8" abgcolor="#FFF4E8">
Какой знак ставится в конце побудительного невосклицательного предложения?
<ANSWER score="2">Точка
<ANSWER score="0">Вопросительный знак
<ANSWER score="0">Восклицательный знак
<ANSWER score="0">Многоточие
<QUESTION type="checkbox" qbgcolor="#FBE3C8" abgcolor="#FFF4E8">
Отметьте предложения с однородными членами.
<ANSWER score="1">Мальчики и девочки играли во дворе.
<ANSWER score="-1">Наступила осень.
<ANSWER score="1">Лес шумел и качался.
<ANSWER score="-1">Вчера шёл сильный дождь.
</DIVISION>

<DIVISION skip inquire="1">
<QUESTION qbgcolor="#FBE3C8" abgcolor="#FFF4E8">
Какая часть речи обозначает предмет?
<ANSWER score="2">Имя существительное
<ANSWER score="0">Глагол
<ANSWER score="0">Имя прилагательное
<ANSWER score="0">Наречие
<QUESTION qbgcolor="#FBE3C8" abgcolor="#FFF4E8">
Какая часть речи обозначает действие предмета?
<ANSWER score="0">Имя существительное
<ANSWER score="2">Глагол
<ANSWER score="0">Имя прилагательное
<ANSWER score="0">Имя числительное
</DIVISION>

<p>Проверьте ответы и нажмите кнопку.</p>
</body>
</html>
