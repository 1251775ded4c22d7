<html><head><title>Тест</title><mark score="50%">3</mark><mark>2</mark></head>
<body onLoad="NextSecond()"><LOG file="j.htm"><script> Time =60;
function NextSecond(){}
</script>
<division inquire="1">Общий
<question qbgcolor="#E0ECFF">Вопрос
<answer score="1">да
<answer score=0>нет
<question type="match">П<answer score="1" match="М">К<answer match="В">
</division>
<division skip><question type="number">N<answer score="2" tolerance="0,5">3,5</division></body></html>
