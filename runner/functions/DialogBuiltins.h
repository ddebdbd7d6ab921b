#pragma once
// The dialog built-ins: show_message, show_question, get_string,
// get_integer, their asynchronous forms, get_login_async and the file
// dialogs (runner/run/InputQuery.h shows the dialogs).
// Also the dialog built-ins that answer fixed values on the desktop. All are
// registered by the interaction group's rows (InputBuiltins.cpp).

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
void F_GetInteger(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GetString(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// get_integer_async and get_string_async: one dialog, one map.
void F_GetValueAsync(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GetLoginAsync(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
// The file dialogs, with (`_ext`) or without a folder and a title; a chosen
// name joins the read (open) or write (save) allow-list of the sandbox.
void F_GetOpenFilename(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_GetSaveFilename(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ShowError(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

// The dialog built-ins that show nothing on the desktop: each writes its
// line to the debug console, clears input where its row says so, and
// answers its fixed value.
enum DialogFixedRow : int {
    DialogFixed_GetColor,
    DialogFixed_GetDirectory,
    DialogFixed_GetDirectoryAlt,
    DialogFixed_ShowMenu,
    DialogFixed_ShowMenuPos,
    DialogFixed_ShowMessageExt,
    DialogFixed_ShowInfo,
    DialogFixed_MessageBackground,
    DialogFixed_MessageButton,
    DialogFixed_MessageAlpha,
    DialogFixed_MessageTextFont,
    DialogFixed_MessageButtonFont,
    DialogFixed_MessageInputFont,
    DialogFixed_MessageMouseColor,
    DialogFixed_MessageInputColor,
    DialogFixed_MessagePosition,
    DialogFixed_MessageSize,
    DialogFixed_MessageCaption,
};
template <int Row>
void F_DialogFixed(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
