// UTF-8 inside the program, UTF-16 at the Windows API.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tarvik::os {

// Converts in two calls: the first measures, the second fills, so "ñ" goes from two bytes to one
// unit. Empty text returns early because the system call treats a length of 0 as an error.
inline std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

// The way back, in the same two steps. The length is passed explicitly, so no terminator is
// counted or written.
inline std::string Narrow(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

// The system's message for an error code, "what failed: message".
inline std::string WindowsMessage(DWORD code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own buffer, hence the address of text
  // and the cast; LocalFree releases it. IGNORE_INSERTS leaves marks such as %1 as they are.
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // An unknown code leaves text null, which ends as "error" and the number.
  std::wstring message = text ? text : L"";
  LocalFree(text);
  // System messages end like "Access is denied.\r\n"; the tail is cut so that they fit inside a
  // longer line.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : Narrow(message);
}

}  // namespace tarvik::os
