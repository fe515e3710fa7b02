#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// A pseudo-terminal pair: the program opens `devicePath()` (a link to the terminal) as its serial port, the test
// writes and reads the other side. Raw mode, no echo.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isOpen() const { return master_ >= 0; }
    QString devicePath() const { return path_; }

    // Writes bytes to the device side's input. With a time-out, gives up (false) when the device side has not
    // taken them within it, as a device whose bytes nobody reads loses them.
    bool write(const QByteArray &bytes, int timeoutMs = -1);
    // Reads what the device side has written, waiting up to `timeoutMs` for the first byte.
    QByteArray read(int timeoutMs = 1000);
    // Closes the test side: the program sees the device go away.
    void close();

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
    QString carpeta_;
};

}  // namespace testsupport
