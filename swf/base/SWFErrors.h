// The one exception hierarchy of the format library. Every failure carries a
// message meant for the user; messages about damaged data say what and where.
#pragma once

#include <stdexcept>
#include <string>

// The general exception: the program's own failures and those of the
// services it stands in for (files, pictures, memory).
class ESWFError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A read that would leave the block it reads from.
class ESWFReadError : public ESWFError {
public:
  using ESWFError::ESWFError;
};

// zlib failures carry zlib's text for the return code.
class EZLibError : public ESWFError {
public:
  using ESWFError::ESWFError;
};

class EZDecompressionError : public EZLibError {
public:
  using EZLibError::EZLibError;
};

class EZCompressionError : public EZLibError {
public:
  using EZLibError::EZLibError;
};

// printf-style formatting for messages.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The text to show for any exception: ours carry their own message; the
// standard library's out-of-memory error gets a readable one.
std::string MessageOf(const std::exception& error);
