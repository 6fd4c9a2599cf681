// The short string: 0 to Max characters of code page 437, cut to Max on assignment.
//
// Fields of the menu files and tables have fixed maxima (40, 80, 255 ...); the type carries the
// maximum so that a value can never grow past its field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace common {

template <size_t Max>
class ShortString {
    static_assert(Max >= 1 && Max <= 255, "a short string holds 1 to 255 characters");

   public:
    ShortString() = default;
    ShortString(std::string_view text) { Assign(text); }  // NOLINT: cut-on-assign is the point
    ShortString(const char* text) { Assign(text ? std::string_view(text) : std::string_view()); }
    template <size_t Other>
    ShortString(const ShortString<Other>& other) {
        Assign(other.View());
    }

    ShortString& operator=(std::string_view text) {
        Assign(text);
        return *this;
    }
    ShortString& operator=(const char* text) {
        Assign(text ? std::string_view(text) : std::string_view());
        return *this;
    }
    template <size_t Other>
    ShortString& operator=(const ShortString<Other>& other) {
        Assign(other.View());
        return *this;
    }

    void Assign(std::string_view text) {
        length_ = static_cast<uint8_t>(std::min(text.size(), Max));
        if (length_ > 0) std::memcpy(data_, text.data(), length_);  // an empty view may hold no pointer
        data_[length_] = '\0';
    }
    // Appends what fits; the rest is cut.
    ShortString& Append(std::string_view text) {
        size_t room = Max - length_;
        size_t n = std::min(room, text.size());
        if (n > 0) std::memcpy(data_ + length_, text.data(), n);
        length_ = static_cast<uint8_t>(length_ + n);
        data_[length_] = '\0';
        return *this;
    }
    ShortString& Append(char c) { return Append(std::string_view(&c, 1)); }
    ShortString& operator+=(std::string_view text) { return Append(text); }
    ShortString& operator+=(char c) { return Append(c); }

    static constexpr size_t MaxLength() { return Max; }
    size_t Length() const { return length_; }
    bool Empty() const { return length_ == 0; }
    std::string_view View() const { return std::string_view(data_, length_); }
    std::string Str() const { return std::string(data_, length_); }
    const char* CStr() const { return data_; }  // NUL-terminated copy of the text
    char operator[](size_t i) const { return i < length_ ? data_[i] : '\0'; }
    void Set(size_t i, char c) {
        if (i < length_) data_[i] = c;
    }
    void Truncate(size_t n) {
        if (n < length_) {
            length_ = static_cast<uint8_t>(n);
            data_[n] = '\0';
        }
    }
    operator std::string_view() const { return View(); }  // NOLINT

    friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }
    template <size_t Other>
    friend bool operator==(const ShortString& a, const ShortString<Other>& b) {
        return a.View() == b.View();
    }

   private:
    uint8_t length_ = 0;
    char data_[Max + 1] = {};
};

using String255 = ShortString<255>;
using String80 = ShortString<80>;

}  // namespace common
