#pragma once
// The message and question built-ins: show_message, show_question and their
// asynchronous forms (runner/platform/InputQuery.h shows the dialogs).
// Registered by the interaction group's rows (InputBuiltins.cpp).

#include <string>

#include "runner/core/Value.h"

class CInstance;

// A dialog's text from any value: its printed text (a whole number without
// decimals, another real with two), then '#' as a line break and "\#" as
// '#' (runner/core/SupportVarious.h).
std::string Dialog_MessageText(const RValue* value);

void F_ShowMessage(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ShowQuestion(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ShowMessageAsync(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ShowQuestionAsync(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
