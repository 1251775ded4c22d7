<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">
<TITLE>Физика, 7 класс. Механика</TITLE>
<MARK score="90%"><b>5</b> &mdash; отлично</MARK>
<MARK score="70%"><b>4</b> &mdash; хорошо</MARK>
<MARK score="50%"><b>3</b> &mdash; удовлетворительно</MARK>
<MARK><b>2</b> &mdash; неудовлетворительно. Повторите главы 1&ndash;3 учебника.</MARK>
</head>
<body bgcolor="#F8FBFF">
<LOG file="physics-7-journal.htm">
<table width="100%" bgcolor="#DDE8F8"><tr>
<td><b><INSERT item="testname"></b></td>
<td align="right"><b><INSERT item="username"></b></td>
<td align="right"><INSERT item="timedate"></td>
</tr></table>
<p>Тест состоит из трёх разделов. В вопросах с квадратиками может быть несколько
верных ответов: за каждый неверно отмеченный ответ снимается балл.</p>

<h3>Механическое движение</h3>
<DIVISION inquire="2">
<QUESTION qbgcolor="#FFF3D6" abgcolor="#FFFBEF">
<b>Вопрос <INSERT item="questionnumber"></b><br>
Какова единица скорости в Международной системе единиц (СИ)?
<ANSWER score="1">м/с
<ANSWER score="0">км/ч
<ANSWER score="0">м/с<sup>2</sup>
<ANSWER score="0">м
<QUESTION qbgcolor="#FFF3D6" abgcolor="#FFFBEF">
<b>Вопрос <INSERT item="questionnumber"></b><br>
Автомобиль проехал 120 км за 2 ч. Чему равна его средняя скорость?
<ANSWER score="0">240 км/ч
<ANSWER score="1">60 км/ч
<ANSWER score="0">30 км/ч
<ANSWER score="0">122 км/ч
<QUESTION qbgcolor="#FFF3D6" abgcolor="#FFFBEF">
<b>Вопрос <INSERT item="questionnumber"></b><br>
Поезд движется равномерно со скоростью 20 м/с. Какой путь он пройдёт за 5 мин?
<ANSWER score="0">100 м
<ANSWER score="0">600 м
<ANSWER score="1">6 км
<ANSWER score="0">4 км
<QUESTION qbgcolor="#FFF3D6" abgcolor="#FFFBEF">
<b>Вопрос <INSERT item="questionnumber"></b><br>
Как называется линия, которую описывает тело при своём движении?
<ANSWER score="1">Траектория
<ANSWER score="0">Путь
<ANSWER score="0">Перемещение
<ANSWER score="0">Скорость
</DIVISION>

<h3>Взаимодействие тел. Силы</h3>
<DIVISION inquire="2">
<QUESTION type="checkbox" qbgcolor="#FFF3D6" abgcolor="#FFFBEF">
<b>Вопрос <INSERT item="questionnumber"></b><br>
Какие из перечисленных физических величин являются векторными?
<ANSWER score="1">Скорость
<ANSWER score="-1">Масса
<ANSWER score="1">Сила
<ANSWER score="-1">Время
<QUESTION qbgcolor="#FFF3D6" abgcolor="#FFFBEF">
<b>Вопрос <INSERT item="questionnumber"></b><br>
Чему равна сила тяжести, действующая на тело массой 2 кг? Примите <i>g</i> = 10 Н/кг.
<ANSWER score="0">2 Н
<ANSWER score="0">0,2 Н
<ANSWER score="1">20 Н
<ANSWER score="0">5 Н
<QUESTION qbgcolor="#FFF3D6" abgcolor="#FFFBEF">
<b>Вопрос <INSERT item="questionnumber"></b><br>
Каким прибором измеряют силу?
<ANSWER score="0">Барометром
<ANSWER score="1">Динамометром
<ANSWER score="0">Термометром
<ANSWER score="0">Мензуркой
<QUESTION type="checkbox" qbgcolor="#FFF3D6" abgcolor="#FFFBEF">
<b>Вопрос <INSERT item="questionnumber"></b><br>
Какие из перечисленных единиц являются основными единицами СИ?
<ANSWER score="1">Метр
<ANSWER score="-1">Грамм
<ANSWER score="1">Килограмм
<ANSWER score="-1">Литр
<ANSWER score="1">Секунда
</DIVISION>

<h3>Давление и плотность</h3>
<DIVISION inquire="1">
<QUESTION qbgcolor="#FFF3D6" abgcolor="#FFFBEF">
<b>Вопрос <INSERT item="questionnumber"></b><br>
Какая единица давления принята в СИ?
<ANSWER score="1">Паскаль
<ANSWER score="0">Ньютон
<ANSWER score="0">Джоуль
<ANSWER score="0">Ватт
<QUESTION qbgcolor="#FFF3D6" abgcolor="#FFFBEF">
<b>Вопрос <INSERT item="questionnumber"></b><br>
Как изменится давление тела на опору, если площадь опоры уменьшить в 2 раза,
не меняя силы давления?
<ANSWER score="1">Увеличится в 2 раза
<ANSWER score="0">Уменьшится в 2 раза
<ANSWER score="0">Не изменится
<ANSWER score="0">Увеличится в 4 раза
<QUESTION qbgcolor="#FFF3D6" abgcolor="#FFFBEF">
<b>Вопрос <INSERT item="questionnumber"></b><br>
Какова плотность воды?
<ANSWER score="0">100 кг/м<sup>3</sup>
<ANSWER score="1">1000 кг/м<sup>3</sup>
<ANSWER score="0">1 кг/м<sup>3</sup>
<ANSWER score="0">10 000 кг/м<sup>3</sup>
</DIVISION>

<hr>
<p>Проверьте ответы и нажмите кнопку.</p>
</body>
</html>
