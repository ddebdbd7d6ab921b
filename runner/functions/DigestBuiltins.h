#pragma once
// The string and file digest built-ins and Base64 of strings, in the engine
// maker's group: md5_string_utf8, md5_string_unicode, md5_file,
// sha1_string_utf8, sha1_string_unicode, sha1_file, base64_encode and
// base64_decode. Results are lower-case hexadecimal or Base64 texts.

#include "runner/core/BuiltinTable.h"

void F_Base64Encode(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_Base64Decode(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MD5StringUtf8(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MD5StringUnicode(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_MD5File(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SHA1StringUtf8(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SHA1StringUnicode(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_SHA1File(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
