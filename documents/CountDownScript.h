#pragma once

#include <string_view>

#include "text/Cp1251.h"

namespace ardo {

// The count-down that gives a test its time limit, as the converter of version 1.0 files
// writes it and the editor adds it: a clock line, then a script that sets Time to the
// seconds left and defines NextSecond, which the body's onLoad starts. When the time is up
// the script sends the answers as the submit button does. Windows-1251.

// The paragraph the script writes the time left into.
inline constexpr std::string_view kCountDownClock = "<p id=\"TimeStamp\">Время:</p>"_cp1251;
// The script up to the number of seconds ...
inline constexpr std::string_view kCountDownStart = "<script language=\"JavaScript\"> Time =";
// ... and after it.
inline constexpr std::string_view kCountDownScript =
    ";\nfunction NextSecond()\n{\n  if(Time!=0)\n  {\n    setTimeout('NextSecond()',1000);\n"
    "    Time --;\n    text = 'Время: ';\n    if(Time<36000){ text+='0';}\n"
    "    text+=Math.floor(Time/3600)+':';\n    if(Time%3600<600){ text+='0';}\n"
    "    text+=Math.floor((Time%3600)/60)+':';\n    if(Time%60<10){ text+='0';}\n"
    "    text+=Time%60;\n    TimeStamp.innerText = text;\n  }\n  else\n  {\n"
    "    alert('Ваше время истекло');\n    SendResault();\n  }\n}\n</script>\n"_cp1251;
// What the body's onLoad calls to start it.
inline constexpr std::string_view kCountDownCall = "NextSecond()";

}  // namespace ardo
