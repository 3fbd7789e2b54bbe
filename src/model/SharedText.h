#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

// A text field of a long-lived record that one thread may change while another reads it (the
// address a DNS-SD resolution writes on the discovery worker while the window reads it): every
// read is a copy taken under the field's own lock, every write replaces the text under it.
class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text) : text_(std::move(text)) {}
    SharedText(const char* text) : text_(text) {}
    SharedText(const SharedText&) = delete;

    SharedText& operator=(std::string text)
    {
        std::lock_guard lock(mutex_);
        text_ = std::move(text);
        return *this;
    }
    SharedText& operator=(const char* text) { return *this = std::string(text); }
    SharedText& operator=(const SharedText& other) { return *this = other.get(); }

    std::string get() const
    {
        std::lock_guard lock(mutex_);
        return text_;
    }
    operator std::string() const { return get(); }
    bool empty() const
    {
        std::lock_guard lock(mutex_);
        return text_.empty();
    }

    friend bool operator==(const SharedText& a, std::string_view b) { return a.get() == b; }
    friend std::string operator+(const SharedText& a, std::string_view b) { return a.get().append(b); }
    friend std::string operator+(std::string a, const SharedText& b) { return a.append(b.get()); }
    friend std::ostream& operator<<(std::ostream& out, const SharedText& text) { return out << text.get(); }

private:
    mutable std::mutex mutex_;
    std::string text_;
};
