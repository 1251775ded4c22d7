#include "assessment/QuestionType.h"

#include "documents/FieldString.h"

namespace ardo {

bool IsCheckboxQuestion(const TestSource& source, int p) {
    FieldString type(source.AttributeValue(p, "type"));
    type.LowerCase();
    return type.Text() == "checkbox";
}

}  // namespace ardo
