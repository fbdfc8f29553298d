#pragma once
// A minimal streaming JSON writer: objects, arrays, numbers, booleans and escaped
// text, with commas placed by nesting level.
#include <ostream>
#include <string>
#include <vector>

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}
    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(const std::string& name);
    void value(double number);
    void value(int number) { separate(); out_ << number; }
    void value(long long number) { separate(); out_ << number; }
    void value(bool flag) { separate(); out_ << (flag ? "true" : "false"); }
    void value(const std::string& text);
    template <class T>
    void field(const std::string& name, const T& v) {
        key(name);
        value(v);
    }

private:
    void open(char bracket);
    void close(char bracket);
    void separate();

    std::ostream& out_;
    std::vector<bool> first_;  // per open level: nothing written in it yet
    bool afterKey_ = false;
};
