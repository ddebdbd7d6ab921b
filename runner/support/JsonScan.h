#pragma once
// A direct reader for the plain JSON grammar: values are built straight
// from the text by a builder, with no json-c tree in between, one pass and
// one copy of each string.
//
// It reads only what every JSON reader reads alike: objects, arrays,
// strings with the standard escapes, numbers, true, false and null, white
// space of blanks, tabs and line ends. Anything json-c reads in its own way
// (comments, single quotes, NaN and Infinity, trailing commas, other
// spellings of the literals, control characters, "\u0000" and surrogate
// escapes in strings, integers too long for 64 bits) and every error is
// declined: the caller then hands the same text to json-c, so accepted
// grammar, results and error offsets stay json-c's. Nesting past the limit
// is answered as such, with nothing built.
//
// The builder gives the values:
//   void Null(RValue* out), void Bool(RValue* out, bool),
//   void Number(RValue* out, double), void String(RValue* out, const char*)
//   void BeginObject(RValue* out)
//   bool Member(RValue* object, const char* key, RValue* value, bool isNull)
//     (the value is the builder's to keep or release; false declines the
//     text, the builder having discarded the value)
//   void Discard(RValue* value): drops a value built so far
//   void BeginArray(RValue* out)
//   bool Element(RValue* array, uint32_t index, RValue* value)
//     (the value is the builder's; false stops the scan)

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/core/Value.h"

// Nesting of arrays and objects both JSON readers and writers accept: deep
// enough for any real document, shallow enough that the recursive walks
// over a tree (reading, writing, json-c's own release) stay well inside a
// thread's stack.
constexpr int JSON_MAX_NESTING = 4096;

// Refused: the builder refused a value and said why itself.
enum class JsonScanOutcome { Done, Declined, TooDeep, Refused };

template <class Builder>
class JsonScanner {
public:
    JsonScanner(const char* text, size_t length, Builder& builder)
        : at_(text), end_(text + length), builder_(builder)
    {
    }

    // The value of the whole text into `out` (left undefined unless Done).
    JsonScanOutcome Run(RValue* out)
    {
        SkipBlanks();
        if (!Value(out, nullptr))
            return outcome_;
        SkipBlanks();
        if (at_ != end_) {
            builder_.Discard(out);
            return JsonScanOutcome::Declined;
        }
        return JsonScanOutcome::Done;
    }

private:
    static bool Decline()
    {
        return false;
    }

    void SkipBlanks()
    {
        while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t'))
            ++at_;
    }

    bool Literal(const char* word, size_t length)
    {
        if (size_t(end_ - at_) < length || std::char_traits<char>::compare(at_, word, length) != 0)
            return false;
        at_ += length;
        return true;
    }

    // `isNull`, when given, is set for the literal null.
    bool Value(RValue* out, bool* isNull)
    {
        if (at_ == end_)
            return Decline();
        switch (*at_) {
        case '{':
            return Object(out);
        case '[':
            return Array(out);
        case '"':
            if (!Text())
                return false;
            builder_.String(out, text_.c_str());
            return true;
        case 't':
            if (!Literal("true", 4))
                return Decline();
            builder_.Bool(out, true);
            return true;
        case 'f':
            if (!Literal("false", 5))
                return Decline();
            builder_.Bool(out, false);
            return true;
        case 'n':
            if (!Literal("null", 4))
                return Decline();
            builder_.Null(out);
            if (isNull != nullptr)
                *isNull = true;
            return true;
        default:
            return Number(out);
        }
    }

    bool Enter()
    {
        if (++depth_ > JSON_MAX_NESTING) {
            outcome_ = JsonScanOutcome::TooDeep;
            return false;
        }
        return true;
    }

    bool Object(RValue* out)
    {
        if (!Enter())
            return false;
        ++at_;
        builder_.BeginObject(out);
        SkipBlanks();
        if (at_ != end_ && *at_ == '}') {
            ++at_;
            --depth_;
            return true;
        }
        for (;;) {
            if (at_ == end_ || *at_ != '"' || !Text())
                return Fail(out);
            // The key is kept apart: the member's own strings use text_.
            std::string key;
            key.swap(text_);
            SkipBlanks();
            if (at_ == end_ || *at_ != ':')
                return Fail(out);
            ++at_;
            SkipBlanks();
            RValue member;
            member.kind = VALUE_UNDEFINED;
            bool isNull = false;
            if (!Value(&member, &isNull))
                return Fail(out);
            if (!builder_.Member(out, key.c_str(), &member, isNull))
                return Fail(out);
            SkipBlanks();
            if (at_ == end_)
                return Fail(out);
            if (*at_ == '}') {
                ++at_;
                --depth_;
                return true;
            }
            if (*at_ != ',')
                return Fail(out);
            ++at_;
            SkipBlanks();
        }
    }

    bool Array(RValue* out)
    {
        if (!Enter())
            return false;
        ++at_;
        builder_.BeginArray(out);
        SkipBlanks();
        if (at_ != end_ && *at_ == ']') {
            ++at_;
            --depth_;
            return true;
        }
        for (uint32_t index = 0;; ++index) {
            RValue item;
            item.kind = VALUE_UNDEFINED;
            if (!Value(&item, nullptr))
                return Fail(out);
            if (!builder_.Element(out, index, &item)) {
                outcome_ = JsonScanOutcome::Refused;
                return Fail(out);
            }
            SkipBlanks();
            if (at_ == end_)
                return Fail(out);
            if (*at_ == ']') {
                ++at_;
                --depth_;
                return true;
            }
            if (*at_ != ',')
                return Fail(out);
            ++at_;
            SkipBlanks();
        }
    }

    bool Fail(RValue* out)
    {
        builder_.Discard(out);
        return false;
    }

    static int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // The string at `at_` (on its opening quote) into text_.
    bool Text()
    {
        ++at_;
        text_.clear();
        for (;;) {
            const char* run = at_;
            while (at_ != end_ && *at_ != '"' && *at_ != '\\' && static_cast<unsigned char>(*at_) >= 0x20)
                ++at_;
            text_.append(run, size_t(at_ - run));
            if (at_ == end_ || static_cast<unsigned char>(*at_) < 0x20)
                return Decline();
            if (*at_ == '"') {
                ++at_;
                return true;
            }
            if (end_ - at_ < 2)
                return Decline();
            const char escape = at_[1];
            at_ += 2;
            switch (escape) {
            case '"': text_ += '"'; break;
            case '\\': text_ += '\\'; break;
            case '/': text_ += '/'; break;
            case 'b': text_ += '\b'; break;
            case 'f': text_ += '\f'; break;
            case 'n': text_ += '\n'; break;
            case 'r': text_ += '\r'; break;
            case 't': text_ += '\t'; break;
            case 'u': {
                if (end_ - at_ < 4)
                    return Decline();
                uint32_t code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = HexDigit(at_[i]);
                    if (digit < 0)
                        return Decline();
                    code = code * 16 + uint32_t(digit);
                }
                at_ += 4;
                if (code == 0 || (code >= 0xD800 && code <= 0xDFFF))
                    return Decline();
                if (code < 0x80) {
                    text_ += char(code);
                } else if (code < 0x800) {
                    text_ += char(0xC0 | (code >> 6));
                    text_ += char(0x80 | (code & 0x3F));
                } else {
                    text_ += char(0xE0 | (code >> 12));
                    text_ += char(0x80 | ((code >> 6) & 0x3F));
                    text_ += char(0x80 | (code & 0x3F));
                }
                break;
            }
            default:
                return Decline();
            }
        }
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, followed by a blank,
    // a separator, a closing bracket or the end. Integers are read as
    // 64-bit integers and then made reals, as json-c does (so "-0" is 0).
    bool Number(RValue* out)
    {
        const char* start = at_;
        const char* p = at_;
        if (p != end_ && *p == '-')
            ++p;
        const char* digits = p;
        if (p == end_ || *p < '0' || *p > '9')
            return Decline();
        if (*p == '0' && p + 1 != end_ && p[1] >= '0' && p[1] <= '9')
            return Decline();
        while (p != end_ && *p >= '0' && *p <= '9')
            ++p;
        const size_t integerDigits = size_t(p - digits);
        bool real = false;
        if (p != end_ && *p == '.') {
            real = true;
            ++p;
            if (p == end_ || *p < '0' || *p > '9')
                return Decline();
            while (p != end_ && *p >= '0' && *p <= '9')
                ++p;
        }
        if (p != end_ && (*p == 'e' || *p == 'E')) {
            real = true;
            ++p;
            if (p != end_ && (*p == '+' || *p == '-'))
                ++p;
            if (p == end_ || *p < '0' || *p > '9')
                return Decline();
            while (p != end_ && *p >= '0' && *p <= '9')
                ++p;
        }
        if (p != end_ && *p != ',' && *p != ']' && *p != '}' && *p != ' ' && *p != '\n' && *p != '\r' &&
            *p != '\t')
            return Decline();
        double value = 0.0;
        if (real) {
            if (std::from_chars(start, p, value).ec != std::errc())
                return Decline();
        } else {
            if (integerDigits > 18)
                return Decline();
            int64_t whole = 0;
            for (const char* d = digits; d != p; ++d)
                whole = whole * 10 + (*d - '0');
            value = double(*start == '-' ? -whole : whole);
        }
        at_ = p;
        builder_.Number(out, value);
        return true;
    }

    const char* at_;
    const char* end_;
    Builder& builder_;
    int depth_ = 0;
    JsonScanOutcome outcome_ = JsonScanOutcome::Declined;
    std::string text_;
};
