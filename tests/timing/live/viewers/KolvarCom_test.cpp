#include "KolvarCom.h"
#include "ViewerTestSupport.h"

using namespace timing;

namespace {

TEST(KolvarCom, OutgoingEncodings)
{
    EXPECT_EQ(TKolvarComServer::TramaBinaria(QByteArray(0x1C, 'x')).left(8), QByteArray("0000001C"));
    EXPECT_EQ(TKolvarComServer::TramaBinaria({}), QByteArray("00000000"));
    // Real UTF-8: two, three and four bytes; then the two zero bytes.
    EXPECT_EQ(TKolvarComServer::MensajeLinea(QString::fromUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x81")).toHex(' '),
              QByteArray("c3 a9 e2 82 ac f0 9f 8f 81 00 00"));
    EXPECT_EQ(TKolvarComServer::MensajeLinea(QStringLiteral("0005,1,OK")), QByteArray("0005,1,OK\0\0", 11));
}

}  // namespace
