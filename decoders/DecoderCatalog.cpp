/*
 * Wraps lap-counter decoders so that their different events come out as one text format. A factory
 * function builds a Session around a concrete decoder, connects the decoder's callbacks to Emit,
 * Start or Passing, and stores what arming means for that protocol. DecoderProtocols pairs the
 * factories with names and sample streams, and FindDecoderProtocol looks one up. A caller creates
 * a session, sets Output, arms it and then feeds chunks; lines produced while Output is unset are
 * lost. The text helpers at the end keep control characters from breaking the one-event-per-line
 * form.
 */
#include "DecoderCatalog.h"

#include "RecordingPort.h"
#include "uAMBDecoder.h"
#include "uCronoNetDecoder.h"
#include "uDCDDecoder.h"
#include "uKolvarLanDecoder.h"
#include "uKyoshoIC.h"
#include "uMRCDecoder.h"
#include "uOrvidDecoder.h"
#include "uP3Decoder.h"
#include "uParsiDecoder.h"
#include "uQelmDecoder.h"
#include "uRicinoDecoder.h"
#include "uRobitronicDecoder.h"
#include "uSpeedTxDecoder.h"
#include "uUlvoDecoder.h"
#include "uVetraDecoder.h"

#include <optional>
#include <utility>

#include <cctype>

namespace timing {

// Defined here, where RecordingPort is complete: the header only declares that class, and
// destroying the unique_ptr that holds it needs the full type.
DecoderSession::~DecoderSession() = default;

namespace {

using Field = std::optional<qint64>;

// Only an absent field becomes a dash. A field that holds zero prints as "0", so a passing at time
// 0 stays distinct from one without a time.
QString FieldText(const Field &f)
{
    return f ? QString::number(*f) : QStringLiteral("-");
}

// Twelve significant digits hold any 32-bit integer exactly, and the 'g' format drops trailing
// zeros after the point: 7.4 gives "7.4" and 40000 gives "40000".
QString NumberText(double value)
{
    return QString::number(value, 'g', 12);
}

// Builds a session whose decoder is of type D; `wire` connects the events to the session's output.
template <typename D>
class Session : public DecoderSession {
public:
    // Connects the events handled alike for all decoder types; the factories add the protocol's
    // own. The lambdas capture this, so a session must stay at the address where it was built,
    // which holding it by unique_ptr ensures.
    Session()
    {
        auto decoder = std::make_unique<D>();
        // Taken before the move empties the local pointer. decoder_ owns the object; typed_ is a
        // plain view of it that keeps the concrete type for the factories.
        typed_ = decoder.get();
        decoder_ = std::move(decoder);
        port_ = std::make_unique<RecordingPort>();
        // A do-nothing default, because calling an empty std::function throws. Arm can therefore
        // be called on sessions whose factory sets no start step, such as Amb and CronoNet.
        arm_ = [] {};
        feed_ = [this](const QByteArray &chunk) { typed_->ProcessData(chunk); };
        typed_->OnMessage = [this](TDecoder &, const QString &text, MessageKind kind) {
            Emit((kind == MessageKind::Error ? QStringLiteral("error ") : QStringLiteral("message ")) +
                 PrintableText(text));
        };
        typed_->OnValue = [this](TDecoder &, qint32, double number) { Emit(QStringLiteral("value ") + NumberText(number)); };
        // A clock reset is printed as a start line, the same form the factories use for a
        // protocol's own start event.
        typed_->OnClockReset = [this](TDecoder &, qint32 value) { Start(value); };
        // Log text is swallowed, so it never mixes with the event lines that callers compare.
        typed_->OnLog = [](int, const QString &) {};
    }

    D &Typed() { return *typed_; }
    RecordingPort &Port() { return *port_; }
    void SetArm(std::function<void()> arm) { arm_ = std::move(arm); }

    void Emit(const QString &line)
    {
        if (Output)
            Output(line);
    }
    void Start(double value) { Emit(QStringLiteral("start ") + NumberText(value)); }
    // Prints one passing; an empty Field stands for something the protocol does not report.
    // Passing("300", 1250, {}, {}) prints "passing tx=300 ms=1250 hits=- strength=-".
    void Passing(const QString &tx, Field ms, Field hits, Field strength)
    {
        if (!Output)
            return;  // nobody reads the line: skip the formatting
        // All four texts go into a single arg call, which replaces the markers in one pass. With
        // chained calls, a transponder text containing "%2" would be taken for a marker and filled
        // with the time.
        Emit(QStringLiteral("passing tx=%1 ms=%2 hits=%3 strength=%4")
                 .arg(PrintableText(tx), FieldText(ms), FieldText(hits), FieldText(strength)));
    }
    // OnDetection of a protocol that reports `hasHits` / `hasLevel`, `hasTime`.
    void WireDetection(bool hasTime, bool hasHits, bool hasLevel)
    {
        // The three flags are captured by value because the handler outlives this call. A false
        // flag prints a dash even though TDetection still holds some number in that member, so a
        // meaningless value is not shown as a measured one.
        typed_->OnDetection = [=, this](TDecoder &, const TDetection &p) {
            Passing(p.Transponder, hasTime ? Field(p.TimeMs) : Field(), hasHits ? Field(p.Hits) : Field(),
                    hasLevel ? Field(p.Level) : Field());
        };
    }

private:
    D *typed_ = nullptr;
};

// Shared wiring for decoders with the same events and port setup. D is TRicinoDecoder or
// TKolvarLanDecoder, and the catalog uses the first of them for two entries.
template <typename D>
std::unique_ptr<DecoderSession> RicinoFamily()
{
    auto s = std::make_unique<Session<D>>();
    D &d = s->Typed();
    d.SetupPort(&s->Port(), QString());
    // The branch is discarded at compile time for other types, so D needs a Socket member only
    // when it is TKolvarLanDecoder. The recording port then serves both as port and as socket.
    if constexpr (std::is_same_v<D, TKolvarLanDecoder>)
        d.Socket = &s->Port();
    // Handlers hold the raw session pointer because s itself is moved out on return. The session
    // object stays at the same heap address, so the pointer remains good for as long as the
    // decoder it owns can raise events.
    d.OnRegisterCar = [p = s.get()](TDecoder &, qint64 tx, qint32 ms) { p->Passing(QString::number(tx), ms, {}, {}); };
    d.OnReadyToStart = [p = s.get()](TDecoder &, qint32 value) { p->Start(value); };
    // Capturing d by reference is valid after the return: it refers to the heap object owned by
    // the session, not to a local.
    s->SetArm([&d] { d.Start(); });
    return s;
}

std::unique_ptr<DecoderSession> Vetra()
{
    auto s = std::make_unique<Session<TVetraDecoder>>();
    TVetraDecoder &d = s->Typed();
    d.SetupPort(&s->Port(), QString());
    d.OnRegisterCar = [p = s.get()](TDecoder &, quint16 tx, qint32 ms) { p->Passing(QString::number(tx), ms, {}, {}); };
    s->SetArm([&d] { d.Start(); });
    return s;
}

// Serves two catalog entries that differ in kind. Only KindAmb reports hits and strength; with
// another kind both print as dashes. No start step is set, so Arm changes nothing here.
std::unique_ptr<DecoderSession> Amb(quint8 kind)
{
    auto s = std::make_unique<Session<TAMBDecoder>>();
    TAMBDecoder &d = s->Typed();
    d.DecoderKind = kind;
    const bool full = kind == TAMBDecoder::KindAmb;
    s->WireDetection(true, full, full);
    d.OnDecoderStarted = [p = s.get()](TDecoder &, qint32 value) { p->Start(value); };
    d.OnStatus = [p = s.get()](TDecoder &, qint32 value, qint32 noise) {
        p->Emit(QStringLiteral("message status %1 noise %2").arg(value).arg(noise));
    };
    return s;
}

std::unique_ptr<DecoderSession> Ulvo()
{
    auto s = std::make_unique<Session<TUlvoDecoder>>();
    TUlvoDecoder &d = s->Typed();
    s->WireDetection(true, false, false);
    d.OnReadyToStart = [p = s.get()](TDecoder &, qint32 value) { p->Start(value); };
    // The leading number of the event is dropped. Both texts are escaped, since a raw line end in
    // them would split the message into two lines.
    d.OnStatus = [p = s.get()](TDecoder &, qint32, const QString &kind, const QString &value) {
        p->Emit(QStringLiteral("message status %1 %2").arg(PrintableText(kind), PrintableText(value)));
    };
    s->SetArm([&d] { d.StartCommand(); });
    return s;
}

std::unique_ptr<DecoderSession> Dcd()
{
    auto s = std::make_unique<Session<TDCDDecoder>>();
    TDCDDecoder &d = s->Typed();
    d.SetupPort(&s->Port(), QString());
    s->WireDetection(true, false, false);
    // The synchronisation event plays the part of the start event for this protocol, so it is
    // printed as a start line.
    d.OnSync = [p = s.get()](TDecoder &, qint32 value) { p->Start(value); };
    s->SetArm([&d] { d.StartCommand(); });
    return s;
}

std::unique_ptr<DecoderSession> Orvid()
{
    auto s = std::make_unique<Session<TOrvidDecoder>>();
    TOrvidDecoder &d = s->Typed();
    // With all three flags false, only the transponder is printed and the other fields are dashes.
    s->WireDetection(false, false, false);
    d.OnReadyToStart = [p = s.get()](TDecoder &, qint32 value) { p->Start(value); };
    s->SetArm([&d] {
        // The handler is taken out while StartCommand runs, so a ready event raised by the command
        // itself prints nothing. It is put back afterwards; otherwise start events caused by the
        // fed bytes would be lost too.
        auto ready = std::exchange(d.OnReadyToStart, nullptr);  // arming is not an event of the bytes
        d.StartCommand();
        d.OnReadyToStart = std::move(ready);
    });
    return s;
}

std::unique_ptr<DecoderSession> Mrc()
{
    auto s = std::make_unique<Session<TMRCDecoder>>();
    TMRCDecoder &d = s->Typed();
    d.SetupPort(&s->Port(), QString());
    d.OnRegisterCar = [p = s.get()](TDecoder &, const QString &tx, qint32 ms) { p->Passing(tx, ms, {}, {}); };
    d.OnCountDown = [p = s.get()](TDecoder &, double value) { p->Start(value); };
    // The announced delay goes out as a value line, which leaves the start line to OnCountDown. A
    // reader can thus tell the two countdown events apart.
    d.OnStartCountDown = [p = s.get()](TDecoder &, qint32 delay) { p->Emit(QStringLiteral("value %1").arg(delay)); };
    d.OnDeviceInfo = [p = s.get()](TDecoder &, const TMRCDeviceInfo &info) {
        // Joins the numbers first and then the three texts with single blanks, so the order of the
        // parts is part of the output format. Escaping happens once, on the joined text.
        QStringList parts;
        for (qint32 v : info.Values)
            parts << QString::number(v);
        parts << info.HardwareVersion << info.FirmwareVersion << info.MacId;
        p->Emit(QStringLiteral("message device ") + PrintableText(parts.join(u' ')));
    };
    s->SetArm([&d] { d.TryStartCountdown(0); });
    return s;
}

std::unique_ptr<DecoderSession> Parsi()
{
    auto s = std::make_unique<Session<TParsiDecoder>>();
    TParsiDecoder &d = s->Typed();
    d.SetupPort(&s->Port(), QString());
    s->WireDetection(true, true, true);
    d.OnEnvironment = [p = s.get()](TDecoder &, qint32, const QString &kind, const QString &value) {
        p->Emit(QStringLiteral("message environment %1 %2").arg(kind, value));
    };
    s->SetArm([&d] { d.Start(false); });
    return s;
}

// The reader's passings carry no time of the device: the time is the PC's since the start, not printed.
std::unique_ptr<DecoderSession> Kyosho()
{
    auto s = std::make_unique<Session<TKyoshoDecoder>>();
    TKyoshoDecoder &d = s->Typed();
    s->WireDetection(false, true, false);
    s->SetArm([&d] { d.StartCommand(); });
    return s;
}

// Used by both the Robitronic and the EasyLap entries; all three optional passing fields are
// reported.
std::unique_ptr<DecoderSession> Robitronic()
{
    auto s = std::make_unique<Session<TRobitronicDecoder>>();
    TRobitronicDecoder &d = s->Typed();
    s->WireDetection(true, true, true);
    d.OnReadyToStart = [p = s.get()](TDecoder &, qint32 value) { p->Start(value); };
    s->SetArm([&d] { d.StartCommand(); });
    return s;
}

std::unique_ptr<DecoderSession> P3()
{
    auto s = std::make_unique<Session<TP3Decoder>>();
    TP3Decoder &d = s->Typed();
    // The event delivers strength before hits, while Passing takes hits before strength. The two
    // are swapped here; both are integers, so the compiler would not notice a mix-up.
    d.OnPassing = [p = s.get()](TDecoder &, quint32, bool, const QString &tx, qint32 ms, qint32 strength,
                                qint32 hits, bool, double) { p->Passing(tx, ms, hits, strength); };
    d.OnReadyToStart = [p = s.get()](TDecoder &, quint32 id) { p->Start(id); };
    // The event carries only a number, so the readings are taken from the decoder's own members at
    // the moment it fires. That is why d is captured along with the session.
    d.OnStatus = [p = s.get(), &d](TDecoder &, quint32) {
        p->Emit(QStringLiteral("message status noise=%1 temperature=%2 voltage=%3")
                    .arg(d.Noise)
                    .arg(d.Temperature)
                    .arg(NumberText(d.Voltage)));
    };
    d.OnVersion = [p = s.get(), &d](TDecoder &, quint32) {
        p->Emit(QStringLiteral("message version ") +
                PrintableText(QStringLiteral("%1 Version %2.%3 : %4").arg(d.DeviceType, d.Version).arg(d.Build).arg(d.Description)));
    };
    d.OnDecoderFound = [p = s.get()](TDecoder &, quint32 id, bool autoAddress, quint8 mode, const QString &staticIp,
                                     const QString &activeIp) {
        p->Emit(QStringLiteral("message decoder %1 auto=%2 mode=%3 static=%4 active=%5")
                    .arg(id)
                    .arg(int(autoAddress))
                    .arg(TP3Decoder::IpModeText(mode), staticIp, activeIp));
    };
    // Printed as "message error" with the code, unlike the plain "error" lines that come from
    // OnMessage. The prefix shows which of the two callbacks raised it.
    d.OnError = [p = s.get()](TDecoder &, quint32, qint32 code, const QString &text) {
        p->Emit(QStringLiteral("message error %1 %2").arg(code).arg(PrintableText(text)));
    };
    // StartRace needs a buffer from its caller. The buffer is local and is dropped when the lambda
    // ends, because arming is wanted for the decoder's state and not for the request bytes.
    s->SetArm([&d] {
        quint8 buffer[TP3Decoder::RequestBufferSize];
        int size = sizeof buffer;
        d.StartRace(buffer, size);
    });
    return s;
}

std::unique_ptr<DecoderSession> Qelm()
{
    auto s = std::make_unique<Session<TQelmDecoder>>();
    TQelmDecoder &d = s->Typed();
    d.OnReadyToStart = [p = s.get()](TDecoder &, qint32 value) { p->Start(value); };
    // Only the transponder and the time are used; the event's other numbers are ignored, and hits
    // and strength print as dashes.
    d.OnPassing = [p = s.get()](TDecoder &, qint32, const QString &tx, qint32 ms, qint32, qint32, qint32, qint32) {
        p->Passing(tx, ms, {}, {});
    };
    d.OnClock = [p = s.get()](TDecoder &, qint32, qint32, double time) {
        p->Emit(QStringLiteral("value ") + NumberText(time));
    };
    s->SetArm([&d] { d.StartCommand(); });
    return s;
}

std::unique_ptr<DecoderSession> SpeedTx()
{
    auto s = std::make_unique<Session<TSpeedTxDecoder>>();
    TSpeedTxDecoder &d = s->Typed();
    d.OnReadyToStart = [p = s.get()](TDecoder &, qint32 value) { p->Start(value); };
    d.OnPassing = [p = s.get()](TDecoder &, qint32, const QString &tx, qint32 ms) { p->Passing(tx, ms, {}, {}); };
    s->SetArm([&d] { d.Reset(); });
    return s;
}

// Binary samples: written as hex for readability.
QByteArray Hex(const char *pairs)
{
    // Adjacent string literals are joined before the call, so a sample can be split at record
    // borders without changing its bytes. Two digits make one byte: "2C01" gives 0x2C and 0x01.
    return QByteArray::fromHex(pairs);
}

std::unique_ptr<DecoderSession> CronoNet()
{
    auto s = std::make_unique<Session<TCrononetDecoder>>();
    TCrononetDecoder &d = s->Typed();
    d.OnRegisterCar = [p = s.get()](TDecoder &, const QString &tx, qint32 ms) { p->Passing(tx, ms, {}, {}); };
    return s;
}

}  // namespace

// The table is built on the first call and then lives until the program ends, so references and
// pointers to its entries stay valid. Names must be unique, since a lookup stops at the first
// match.
const QList<DecoderProtocol> &DecoderProtocols()
{
    static const QByteArray ricino = "%L1A2B,00C350&%L0A00C360&%T1F&";
    static const QByteArray robitronicSample =
        Hex("0B0083E803000000000000" "0B00831027000000000000"
            "0D008405000000D4300000070F" "0D008406000000983A0000091E"
            "0B0083204E000000000000");
    // Two entries share this factory and one sample, so they differ only in name and title and
    // decode identically.
    static const auto robitronic = Robitronic;
    // A factory takes no arguments. Plain functions and template instances fit directly, while Amb
    // has a parameter and needs a lambda that fixes the kind for each of its entries.
    static const QList<DecoderProtocol> protocols = {
        {QStringLiteral("vetra"), QStringLiteral("Vetra"), Vetra, "#P0A00C350$#U000100$#P1F00C400$"},
        {QStringLiteral("ricino"), QStringLiteral("RiCino"), RicinoFamily<TRicinoDecoder>, ricino},
        {QStringLiteral("kolvar"), QStringLiteral("own lap counter, serial"), RicinoFamily<TRicinoDecoder>, ricino},
        {QStringLiteral("kolvarlan"), QStringLiteral("own lap counter, network"), RicinoFamily<TKolvarLanDecoder>,
         ricino},
        {QStringLiteral("amb"), QStringLiteral("AMB serial"), [] { return Amb(TAMBDecoder::KindAmb); },
         "\x01$\t1234\r\n\x01@\t1\t17\t4711\t12.345\t20\t101\t2\r\n\x01#\t1234\t0\t35\r\n"},
        {QStringLiteral("amb9200"), QStringLiteral("AMB 9200"), [] { return Amb(TAMBDecoder::Kind9200); },
         "##TIM100000\r\n@@00001123100005250\r\n@@00001124100006500\r\n"},
        {QStringLiteral("usec"), QStringLiteral("U-Sec RcTimer"), Ulvo, "T,5000\r\n17,6234\r\nB,7.4\r\n18,7012\r\n"},
        {QStringLiteral("dcd"), QStringLiteral("DCD TimeR"), Dcd, "SYNC: 50000\r\nID: 0042 51234\r\nID: 0043 52001\r\n"},
        {QStringLiteral("orvid"), QStringLiteral("Orvid"), Orvid, "#3#5#A"},
        {QStringLiteral("mrc"), QStringLiteral("Mini Race Challenge"), Mrc,
         "MSG_COUNTDOWN_START_OK:40000\n0,123,45000\n0,124,46000\n"},
        {QStringLiteral("parsi"), QStringLiteral("Parsi"), Parsi,
         "00000A00007530\r\n00000B0000753000102034A19\r\n"},
        {QStringLiteral("crononet"), QStringLiteral("CronoNet"), CronoNet,
         "x,AB0012345,2024-05-01 10:00:00.000\nx,AB066666,2024-05-01 10:00:01.000\n"
         "x,AB0012345,2024-05-01 10:00:31.250\n"},
        // Acknowledgement (a whole record's length, so that the stream repeats on record boundaries; read as a tag by a
        // decoder that awaits none), two tags.
        {QStringLiteral("kyosho"), QStringLiteral("Kyosho IC Tag"), Kyosho,
         Hex("0102A1B2C3D601FFFFFF5F" "0102A1B2C3D405FFFFFFFF" "0102A1B2C3D503FFFFFFFF")},
        // Two time frames (the second gives the time base, 10000), two passings, a time frame.
        {QStringLiteral("robitronic"), QStringLiteral("Robitronic"), robitronic, robitronicSample},
        {QStringLiteral("easylap"), QStringLiteral("EasyLap"), robitronic, robitronicSample},
        // Start reply (clock 1 s), a passing 2.5 s later, a status record.
        {QStringLiteral("p3"), QStringLiteral("AMB P3"), P3,
         Hex("8E020000000000002400" "010840420F0000000000" "810478563412" "8F"
             "8E020000000000000100" "030439300000" "0408E067350000000000" "05028000" "06020600" "08020000" "8F"
             "8E020000000000000200" "01022200" "07021900" "0C0178" "8F")},
        // Clock record at 1000 ms (the time base), passing of transponder 300 at 1250 ms, clock record.
        {QStringLiteral("qelm"), QStringLiteral("Qelm"), Qelm,
         Hex("08E80300005A0000" "0AE2040000" "2C01" "3A" "11" "00" "08D00700005A0000")},
        // Synchronisation, transponder 7 at 1:02.100, transponder 9 at 1:05.000.
        {QStringLiteral("speedtx"), QStringLiteral("Speed Transponder"), SpeedTx,
         Hex("90000000" "07010219" "09010500")},
    };
    return protocols;
}

// The match is exact and case-sensitive: "amb" is found and "AMB" is not. An unknown name gives
// null, which the caller must check.
const DecoderProtocol *FindDecoderProtocol(const QString &name)
{
    // The loop variable is a reference into the static list; with a copy, the returned address
    // would dangle.
    for (const DecoderProtocol &p : DecoderProtocols())
        if (p.name == name)
            return &p;
    return nullptr;
}

// Makes a text fit on one output line without ambiguity. A backslash is doubled, so a real
// backslash followed by "t" differs from an escaped tab. Codes below 0x20 and from 0x7F to 0xFF
// become two upper-case hex digits, for example 0x01 as \x01 and 0xE9 as \xE9; characters above
// 0xFF pass unchanged.
QString PrintableText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\t')
            out += QStringLiteral("\\t");
        else if (u == u'\r')
            out += QStringLiteral("\\r");
        else if (u == u'\n')
            out += QStringLiteral("\\n");
        else if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || (u >= 0x7F && u <= 0xFF))
            out += QStringLiteral("\\x") + QStringLiteral("%1").arg(int(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

// Gives upper-case pairs separated by blanks, such as "8E 02", a form ParseHexPairs reads back. No
// bytes give an empty text.
QString HexPairs(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Leaves the output argument untouched when it returns false. An empty text, or one of separators
// only, succeeds with no bytes.
bool ParseHexPairs(const QString &text, QByteArray &bytes)
{
    // Separators are removed before the digits are paired, so they may stand anywhere: "8E,02",
    // "8E02" and "8 E02" all give the same two bytes. An odd digit count means a half pair and is
    // refused.
    QString digits = text;
    digits.remove(u' ');
    digits.remove(u'\t');
    digits.remove(u',');
    if (digits.size() % 2 != 0)
        return false;
    // QByteArray::fromHex skips characters that are not hex digits, so without this check a typing
    // error would quietly shorten the result. The cast keeps the argument of isxdigit in its
    // permitted range, and the limit of 0x7F admits ASCII only.
    for (QChar c : digits)
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7F)
            return false;
    bytes = QByteArray::fromHex(digits.toLatin1());
    return true;
}

}  // namespace timing
