<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=windows-1251">
<TITLE>Геометрия, 8 класс. Теорема Пифагора</TITLE>
<MARK score="90%"><b>5</b> (отлично)</MARK>
<MARK score="70%"><b>4</b> (хорошо)</MARK>
<MARK score="50%"><b>3</b> (удовлетворительно)</MARK>
<MARK><b>2</b> (неудовлетворительно)</MARK>
</head>
<body bgcolor="#FFFFFF">
<h2><INSERT item="testname"></h2>
<p>Тестируемый: <b><INSERT item="username"></b></p>

<h3>Задачи по рисунку</h3>
<table><tr>
<td><img src="images/right-triangle.png" width="240" height="180" alt="Прямоугольный треугольник ABC"></td>
<td>На рисунке изображён треугольник <i>ABC</i> с прямым углом <i>C</i>.
Стороны <i>AC</i> и <i>BC</i> &mdash; катеты, сторона <i>AB</i> &mdash; гипотенуза.</td>
</tr></table>
<DIVISION inquire="3">
<QUESTION qbgcolor="#EEEEEE">
<i>AC</i> = 6, <i>BC</i> = 8. Найдите <i>AB</i>.
<ANSWER score="0">14
<ANSWER score="1">10
<ANSWER score="0">7
<ANSWER score="0">12
<QUESTION qbgcolor="#EEEEEE">
<i>AB</i> = 13, <i>AC</i> = 5. Найдите <i>BC</i>.
<ANSWER score="0">8
<ANSWER score="0">18
<ANSWER score="1">12
<ANSWER score="0">144
<QUESTION qbgcolor="#EEEEEE">
<i>AC</i> = <i>BC</i> = 1. Найдите <i>AB</i>.
<ANSWER score="0">2
<ANSWER score="0">1
<ANSWER score="1">&radic;2
<ANSWER score="0">&radic;3
<QUESTION qbgcolor="#EEEEEE">
Какое равенство верно для треугольника на рисунке?
<ANSWER score="1"><i>AB</i><sup>2</sup> = <i>AC</i><sup>2</sup> + <i>BC</i><sup>2</sup>
<ANSWER score="0"><i>AC</i><sup>2</sup> = <i>AB</i><sup>2</sup> + <i>BC</i><sup>2</sup>
<ANSWER score="0"><i>BC</i><sup>2</sup> = <i>AB</i><sup>2</sup> + <i>AC</i><sup>2</sup>
<ANSWER score="0"><i>AB</i> = <i>AC</i> + <i>BC</i>
<QUESTION qbgcolor="#EEEEEE">
Чему равна сумма углов <i>A</i> и <i>B</i> треугольника на рисунке?
<ANSWER score="0">180&deg;
<ANSWER score="1">90&deg;
<ANSWER score="0">45&deg;
<ANSWER score="0">60&deg;
</DIVISION>

<h3>Прямоугольные треугольники</h3>
<DIVISION inquire="2">
<QUESTION type="checkbox" qbgcolor="#EEEEEE">
Какие тройки чисел могут быть длинами сторон прямоугольного треугольника?
<ANSWER score="1">3, 4, 5
<ANSWER score="-1">4, 5, 6
<ANSWER score="1">5, 12, 13
<ANSWER score="-1">2, 3, 4
<ANSWER score="1">6, 8, 10
<QUESTION qbgcolor="#EEEEEE">
Является ли прямоугольным треугольник со сторонами 7, 24 и 25?
<ANSWER score="1">Да
<ANSWER score="0">Нет
<ANSWER score="0">Это нельзя определить
<QUESTION type="checkbox" qbgcolor="#EEEEEE">
Какие утверждения верны для любого прямоугольного треугольника?
<ANSWER score="1">Гипотенуза длиннее каждого из катетов.
<ANSWER score="-1">Гипотенуза равна сумме катетов.
<ANSWER score="1">Квадрат гипотенузы равен сумме квадратов катетов.
<ANSWER score="-1">У него может быть два прямых угла.
<ANSWER score="1">Сумма его острых углов равна 90&deg;.
</DIVISION>

<p>Проверьте ответы и нажмите кнопку &laquo;Завершить тест&raquo;.</p>
<INSERT item="submitbutton" img="images/finish-button.png">
</body>
</html>
