#pragma once
// The name of an error's kind for log lines ("StorageError", "FileSystemError").
#include <cxxabi.h>
#include <QString>
#include <cstdlib>
#include <exception>
#include <typeinfo>

inline QString error_kind_name(const std::exception& e) {
    const char* mangled = typeid(e).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}
