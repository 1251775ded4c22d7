<html><head><title>Проба</title></head>
<mark score="1">зачёт</mark>
<body>
<division inquire="1">
<question>2 + 2 = ?<answer score="1">4<answer score=-1>5
</division>
</body></html>
