#pragma once
// The text layer of the scrambled value store: a number's decimal text is combined
// byte by byte with the four-character scramble key and written as base64 (the
// standard alphabet, "=" padding, no line breaks). Only SaveAppData uses these.
#include <cstddef>
#include <string>

// Base64 of `length` bytes.
std::string base64_encode(const unsigned char* bytes, size_t length);
// Decodes from the start and stops at the first "=" or character outside the
// alphabet; a final partial group of 2 or 3 characters gives 1 or 2 bytes, a lone
// final character nothing.
std::string base64_decode(const std::string& text);
// Each byte combined with the key byte at the same position modulo the key's length;
// an empty key leaves the text unchanged.
std::string XOR(const std::string& text, const std::string& key);

std::string zeph_encrypt(const std::string& text, const std::string& key);
std::string zeph_decrypt(const std::string& text, const std::string& key);

// Numbers as "%d", "%lld", "%lf" and "%f" (at most 127 characters), scrambled.
std::string encrypt_int(int value, const std::string& key);
std::string encrypt_longlong(long long value, const std::string& key);
std::string encrypt_double(double value, const std::string& key);
std::string encrypt_float(float value, const std::string& key);
// The leading number of the unscrambled text, read as atoi/atoll/atof read it.
int decrypt_int(const std::string& text, const std::string& key);
long long decrypt_longlong(const std::string& text, const std::string& key);
double decrypt_double(const std::string& text, const std::string& key);
float decrypt_float(const std::string& text, const std::string& key);
