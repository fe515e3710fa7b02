#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

// Base of the suite's exceptions: each carries the message text that is logged or shown to the user.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString &message() const noexcept { return message_; }

private:
    QString message_;
};

// A text or number that does not convert.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be read or written.
class FileError : public Exception {
public:
    using Exception::Exception;
};

// The message of any exception, for log lines.
inline QString ExceptionText(const std::exception &e)
{
    if (auto *own = dynamic_cast<const Exception *>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}

}  // namespace platform
