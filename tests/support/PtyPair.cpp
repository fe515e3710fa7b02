/*
 * Opens a raw pseudo-terminal pair and drives its master side with poll-bounded reads and writes,
 * while the program under test opens the slave through a link in a temporary folder. The pair
 * keeps its own slave descriptor until close(), so the master does not fail when the program
 * closes its end.
 */
#include "PtyPair.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <stdlib.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

namespace testsupport {

PtyPair::PtyPair()
{
    char name[256] = {};
    termios tio{};
    cfmakeraw(&tio);
    if (openpty(&master_, &slave_, name, &tio, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    // The program opens the terminal through a link of its own: a serial port's lock is named after the path, and
    // another test program may be given the same terminal number as soon as this pair lets it go.
    QByteArray carpeta = QDir::tempPath().toLocal8Bit() + "/ptyXXXXXX";
    if (mkdtemp(carpeta.data())) {
        carpeta_ = QString::fromLocal8Bit(carpeta);
        const QString enlace = carpeta_ + QStringLiteral("/tty");
        path_ = QFile::link(QString::fromLocal8Bit(name), enlace) ? enlace : QString::fromLocal8Bit(name);
    } else {
        path_ = QString::fromLocal8Bit(name);
    }
    // Non-blocking, so a full terminal gives EAGAIN in write() instead of hanging past its
    // time-out.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair()
{
    close();
    // An empty path would make QDir mean the working folder, and its contents would be deleted.
    if (!carpeta_.isEmpty())
        QDir(carpeta_).removeRecursively();
}

bool PtyPair::write(const QByteArray &bytes, int timeoutMs)
{
    qsizetype done = 0;
    int waited = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.constData() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EAGAIN) {
                if (timeoutMs >= 0 && waited >= timeoutMs)
                    return false;
                pollfd p{master_, POLLOUT, 0};
                poll(&p, 1, timeoutMs >= 0 ? std::min(100, timeoutMs - waited) : 100);
                // Each round counts as 100 ms however soon poll returns: with 250 the polls are
                // 100, 100 and 50, then it gives up.
                waited += 100;
                continue;
            }
            return false;
        }
        done += n;
    }
    return true;
}

QByteArray PtyPair::read(int timeoutMs)
{
    QByteArray out;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, n);
        // A 20 ms silence ends the answer.
        if (poll(&p, 1, 20) <= 0)
            break;
    }
    return out;
}

void PtyPair::close()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    // Makes a second call, such as the destructor's, harmless.
    master_ = slave_ = -1;
}

}  // namespace testsupport
