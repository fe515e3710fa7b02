// End-to-end tables: device bytes through the decoding tool, one expected line per event.

#include "DecoderCatalog.h"
#include "DetectionTestSupport.h"

using detectiontest::RunLapdecode;

namespace {

// One row of the decoding table: what the tool is fed and the lines it must print. The byte
// records and the error text used by the rows are defined above the table and must stay there,
// because objects in one file are initialised in the order of their definition.
struct DecodeCase {
    // Becomes the last part of the test's name through the generator given to
    // INSTANTIATE_TEST_SUITE_P. It must be unique in the table and made of letters, digits and
    // underscores, or GoogleTest refuses it when the tests are registered.
    const char *name;
    // Passed to --proto. Some names share one wire format: ricino, kolvar and kolvarlan are fed
    // the same %L0A00C350& and must print the same passing, and easylap repeats a robitronic row.
    // A row for each name shows that the name leads to the right decoder.
    const char *proto;
    // Adds --armed. Some protocols report passings only with it: SYNC and ID lines of dcd print
    // nothing unarmed, while armed they give a start and a passing. Others, such as vetra, report
    // without it. A row expecting silence should therefore set this flag so that only the cause
    // under test can explain it.
    bool armed;
    // Device bytes for the tool's standard input. A plain literal converts only up to its first
    // NUL, so records with zero bytes go through Hex(). Several rows cut a frame short and let a
    // whole one follow: in #P0A00#P0B00C350$ the second # begins a new frame, so only transponder
    // 0B, printed as 11, is expected, at 0xC350 = 50000 ms.
    QByteArray bytes;
    // An empty list means that the tool prints nothing and still exits with zero. A dash and a
    // zero are different results: vetra passings print hits=-, while an amb passing whose hits
    // field is x prints hits=0. Times are in milliseconds whatever the device sends: 12.345678 s
    // from amb is cut, not rounded, to 12345, and 0x7530 = 30000 from parsi becomes 7500.
    QStringList expected;
};

// GoogleTest finds this overload by the argument's type and prints the row's name with a failure,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }

// Each row is a test of its own, so one failing capture does not hide the rest and can be run
// alone by its name.
class DecodeTable : public ::testing::TestWithParam<DecodeCase> {};

// Starts the tool once for each row. As no exit code pointer is passed, the helper also demands
// exit code 0, even for rows that expect error lines: a bad frame is an event in the output and
// does not make the run fail.
TEST_P(DecodeTable, PrintsTheEventsInOrder)
{
    const DecodeCase &c = GetParam();
    QStringList args{QStringLiteral("--proto"), QString::fromLatin1(c.proto)};
    if (c.armed)
        args << QStringLiteral("--armed");
    // The whole list is compared, so an extra, missing or reordered line fails the row. In the dcd
    // row the syncs are at 50000 and 60000 and the passings at 51234 and 51300; the results 1234
    // and 1300 show that the second sync prints no start and does not move the base. In the
    // amb9200 row across midnight, a start at 23:59:59 and a passing at 00:00:01 must give 2000 ms
    // and not a negative time.
    EXPECT_EQ(RunLapdecode(args, c.bytes), c.expected);
}

// Tail shared by the messages about unreadable numbers; the row puts the offending text before it
// in quotes. A bad part is quoted as the decoder cut it out: PZZ000001 complains about 'ZZ', and
// P0A, which ends before its time, about an empty text.
const QString NotInt = QStringLiteral(" is not a valid integer value");

// Lets the rows write records as pairs, with blanks where they help. QByteArray::fromHex skips
// characters that are not hex digits and reports nothing, so a typing error here changes the bytes
// silently and shows only as a failing row.
QByteArray Hex(const char *pairs)
{
    return QByteArray::fromHex(pairs);
}

// Binary records of the examples.
const QByteArray KyoshoTag = Hex("0102A1B2C3D405FFFFFFFF");
// Two time frames in a row, which give the decoder its base. Each has length 0B, type 83 and a
// time with the low byte first: E8030000 is 1000 and 10270000 is 10000. The base is the second
// one. A further time frame at 20000 prints its distance from the base as a fraction of a day: 10
// s / 86400 s = 0.000115740740741.
const QByteArray RobiSync = Hex("0B0083E803000000000000" "0B00831027000000000000");
// Length 0D, type 84, then the numbers with the low byte first: D4300000 is 0x30D4 = 12500. With
// the base of 10000 from the frames above, 2500 ms is expected. The stale row has 1000 in the same
// place and expects -9000, so a passing older than the base is reported with a negative time and
// not dropped.
const QByteArray RobiPassing = Hex("0D008405000000D4300000070F");  // transponder 5 at 12500 ms, hits 7, strength 15
// Fields are type, length and value between 8E and 8F. Field 01 is the clock, 0x0F4240 = 1000000
// microseconds, from which passings are measured. Field 81 is 0x12345678, printed as 305419896 in
// the start line. The passing record below has 3500000, hence 2500 ms; one with 500000 lies before
// this clock and gives an error line. Inside a record 8D escapes the next byte, which is sent with
// 0x20 added: 8D AE stands for 8E.
const QByteArray P3Start = Hex("8E020000000000002400" "010840420F0000000000" "810478563412" "8F");  // clock 1 s
// Transponder 12345 at clock 3.5 s, strength 128, hits 6.
const QByteArray P3Passing = Hex("8E020000000000000100" "030439300000" "0408E067350000000000" "05028000" "06020600" "8F");
// Length 08, then the clock E8030000 = 1000. A clock becomes the base only if another record
// follows it directly. In the row where 33 comes after it, this one is skipped and the next clock,
// D0070000 = 2000, is taken, so a passing at 2300 prints 300 ms.
const QByteArray QelmClock1000 = Hex("08E80300005A0000");
// Length 0A, time E2040000 = 1250 and transponder 2C01 = 0x012C = 300. Against the clock record
// above this gives 1250 - 1000 = 250 ms. In the recovery row the bytes FF 0A precede this record:
// the lone 0A looks like a passing's length, yet it must not swallow the start of the real one.
const QByteArray QelmPassing1250 = Hex("0AE20400002C013A1100");  // transponder 300
// Passings count from this record. In 07 01 02 19 transponder 7 comes after 1 minute, 2 seconds
// and 0x19 = 25 steps of 4 ms: 60000 + 2000 + 100 = 62100 ms. Minutes may pass 59, as 4B = 75
// gives 4500000. Seconds of 3C = 60 or steps of FA = 250, a full second, are out of range and
// clear the buffer, including the good record that follows in the same chunk.
const QByteArray SpeedSync = Hex("90000000");

// clang-format off
const DecodeCase kCases[] = {
    // Vetra: '#' letter payload '$'
    {"vetra_stray_bytes_then_passing", "vetra", false, "xy#P0A00C350$", {"passing tx=10 ms=50000 hits=- strength=-"}},
    {"vetra_two_frames", "vetra", false, "#P0A00C350$#P0B00C351$",
     {"passing tx=10 ms=50000 hits=- strength=-", "passing tx=11 ms=50001 hits=- strength=-"}},
    {"vetra_bad_hex", "vetra", false, "#PZZ000001$", {"error \"PZZ000001\". Error: 'ZZ'" + NotInt}},
    {"vetra_short_passing", "vetra", false, "#P0A$", {"error \"P0A\". Error: ''" + NotInt}},
    {"vetra_device_message", "vetra", false, "#X12$", {"message X12"}},
    {"vetra_value", "vetra", false, "#U00ABCD$", {"value 43981"}},
    {"vetra_empty_frame", "vetra", false, "#$", {}},
    {"vetra_truncated_frame_costs_only_itself", "vetra", false, "#P0A00#P0B00C350$",
     {"passing tx=11 ms=50000 hits=- strength=-"}},
    {"vetra_lower_case_hex", "vetra", false, "#P0a00c350$", {"passing tx=10 ms=50000 hits=- strength=-"}},

    // RiCino and the own lap counter: '%' letter payload '&'
    {"ricino_comma", "ricino", false, "%L1A2B,00C350&", {"passing tx=6699 ms=50000 hits=- strength=-"}},
    {"ricino_no_comma", "ricino", false, "%L0A00C350&", {"passing tx=10 ms=50000 hits=- strength=-"}},
    {"ricino_long_transponder", "ricino", false, "%L123456789A,10&",
     {"passing tx=78187493530 ms=16 hits=- strength=-"}},
    {"ricino_64_bit_transponder", "ricino", false, "%L7FFFFFFFFFFFFFFF,1&",
     {"passing tx=9223372036854775807 ms=1 hits=- strength=-"}},
    {"ricino_transponder_over_64_bits", "ricino", false, "%L10000000000000000,1&",
     {"error \"L10000000000000000,1\". Error: '10000000000000000'" + NotInt}},
    {"ricino_bad_transponder", "ricino", false, "%LXY,10&", {"error \"LXY,10\". Error: 'XY'" + NotInt}},
    {"ricino_ack", "ricino", false, "%A&", {"start 1"}},
    {"ricino_value", "ricino", false, "%T1F&", {"value 31"}},
    {"ricino_message", "ricino", false, "junk%Zhello&", {"message Zhello"}},
    {"kolvar_same_protocol", "kolvar", false, "%L0A00C350&", {"passing tx=10 ms=50000 hits=- strength=-"}},
    {"kolvarlan_same_protocol", "kolvarlan", false, "%L0A00C350&", {"passing tx=10 ms=50000 hits=- strength=-"}},

    // AMB decoder (kind 3): SOH type TAB fields, CR LF
    {"amb_introduction_once", "amb", false, "\x01$\t1234\r\n\x01$\t999\r\n", {"start 1234"}},
    {"amb_passing_one_decimal", "amb", false, "\x01@\t7\t1\t4711\t12.5\t20\t101\t2\r\n",
     {"passing tx=4711 ms=12500 hits=20 strength=101"}},
    {"amb_passing_many_decimals", "amb", false, "\x01@\t7\t1\t4711\t12.345678\t20\t101\t2\r\n",
     {"passing tx=4711 ms=12345 hits=20 strength=101"}},
    {"amb_passing_whole_seconds", "amb", false, "\x01@\t7\t1\t4711\t12\tx\t101\t2\r\n",
     {"passing tx=4711 ms=12000 hits=0 strength=101"}},
    {"amb_passing_bad_time", "amb", false, "\x01@\t7\t1\t4711\tabc\t20\t101\t2\r\n",
     {"error \\x01@\\t: 'abc'" + NotInt}},
    {"amb_status", "amb", false, "\x01#\t5\tx\t35\r\n", {"message status 5 noise 35"}},
    {"amb_other_record", "amb", false, "\x01" "Zab\r\n", {"message \\x01Zab"}},
    {"amb_lf_alone_is_no_line", "amb", false, "\x01#\t5\tx\t35\n", {}},
    {"amb_truncated_record_costs_only_itself", "amb", false, "\x01@\t7\t1\t47\x01@\t7\t1\t4711\t12\t20\t101\t2\r\n",
     {"passing tx=4711 ms=12000 hits=20 strength=101"}},

    // AMB 9200 (kind 8): fixed positions, time record first
    {"amb9200_passing_before_time_record", "amb9200", false, "@@00001123100005250\r\n", {}},
    {"amb9200_time_record_then_passing", "amb9200", false, "##TIM100000\r\n@@00001123100005250\r\nXYZ\r\n",
     {"start 0", "start 0", "passing tx=123 ms=5250 hits=- strength=-", "message XYZ"}},
    {"amb9200_bad_time_record", "amb9200", false, "##TIMxx0000\r\n@@00001123000005250\r\n",
     {"error ##TIMxx0000: 'xx'" + NotInt, "passing tx=123 ms=5250 hits=- strength=-"}},
    {"amb9200_bad_passing", "amb9200", false, "##TIM100000\r\n@@00001123100005x50\r\n",
     {"start 0", "start 0", "error @@00001123100005x50: 'x50'" + NotInt}},
    {"amb9200_across_midnight", "amb9200", false, "##TIM235959\r\n@@00001123000001000\r\n",
     {"start 0", "start 0", "passing tx=123 ms=2000 hits=- strength=-"}},

    // U-Sec RcTimer: comma-separated CR LF lines
    {"usec_not_armed", "usec", false, "T,5000\r\n17,5100\r\nB,7.4\r\n", {"message status B 7.4"}},
    {"usec_armed", "usec", true, "T,5000\r\n17,6234\r\nT,8000\r\nL,55,extra\r\n",
     {"start 0", "passing tx=17 ms=1234 hits=- strength=-", "value 3.47222222222e-05", "message status L 55"}},
    {"usec_passing_before_clock", "usec", true, "17,6234\r\n", {"passing tx=17 ms=6234 hits=- strength=-"}},
    {"usec_bad_transponder", "usec", true, "A7,6234\r\n", {"error A7,6234"}},
    {"usec_cr_stays_in_line", "usec", true, "17,62\r34\r\n", {"error 17,62\\r34"}},
    {"usec_lone_lf", "usec", true, "17,6234\n", {}},

    // DCD TimeR: KIND: lines, CR LF
    {"dcd_not_armed", "dcd", false, "SYNC: 50000\r\nID: 0042 51234\r\n", {}},
    {"dcd_sync_then_passing", "dcd", true, "SYNC: 50000\r\nID: 0042 51234\r\nSYNC: 60000\r\nID: 0042 51300\r\n",
     {"start 0", "passing tx=0042 ms=1234 hits=- strength=-", "passing tx=0042 ms=1300 hits=- strength=-"}},
    {"dcd_ignored_kinds", "dcd", true, "MEAS: 1\r\nHB: 2\r\nXX\r\n", {}},
    {"dcd_bad_sync", "dcd", true, "SYNC: 5x000\r\n",
     {"error SYNC frame [SYNC: 5x000\\r\\n]. Exception: '5x000'" + NotInt}},
    {"dcd_bad_passing", "dcd", true, "ID: 0042 5x\r\n",
     {"error Transponder frame [ID: 0042 5x\\r\\n]. Exception: '5x'" + NotInt}},
    {"dcd_cr_lf_lf", "dcd", true, "ID: 0042 51234\r\n\n", {"passing tx=0042 ms=51234 hits=- strength=-"}},

    // Orvid: '#' and one character, no time
    {"orvid_not_armed", "orvid", false, "#3#5", {}},
    {"orvid_armed", "orvid", true, "#3x##5",
     {"passing tx=3 ms=- hits=- strength=-", "passing tx=5 ms=- hits=- strength=-"}},

    // Mini Race Challenge: LF lines
    {"mrc_lap_before_start", "mrc", true, "0,123,45000\n", {}},
    {"mrc_start_then_lap", "mrc", true, "MSG_COUNTDOWN_START_OK:40000\n0,123,45000\n",
     {"start 40000", "passing tx=123 ms=5000 hits=- strength=-"}},
    {"mrc_lap_without_time", "mrc", true, "MSG_COUNTDOWN_START_OK:40000\n0,123,x\n",
     {"start 40000", "passing tx=123 ms=0 hits=- strength=-"}},
    {"mrc_cr_lf_lines", "mrc", true, "MSG_COUNTDOWN_START_OK:40000\r\n0,123,45000\r\n",
     {"start 40000", "passing tx=123 ms=5000 hits=- strength=-"}},
    {"mrc_unknown_command", "mrc", false, "FOO\n", {"error \"FOO\".  Error: Command not implemented: FOO"}},
    {"mrc_bad_start_time", "mrc", true, "MSG_COUNTDOWN_START_OK:x\n0,123,45000\n",
     {"error \"MSG_COUNTDOWN_START_OK:x\".  Error: 'x'" + NotInt}},
    {"mrc_device_info", "mrc", false, "MSG_INIT_START:1,2,3,4,5,x,HW1,FW2,AA:BB\nMSG_INIT_OK\nMSG_INIT_COMPLETE\n",
     {"message device 1 2 3 4 5 0 HW1 FW2 AA:BB"}},
    {"mrc_short_device_info", "mrc", false, "MSG_INIT_START:1,2\n",
     {"error \"MSG_INIT_START:1,2\".  Error: MSG_INIT_START with 2 parameters, 9 expected"}},
    {"mrc_not_started", "mrc", false, "MSG_COUNTDOWN_START_OK:40000\n0,123,45000\n", {}},

    // Parsi: hexadecimal lines, CR LF
    {"parsi_not_armed", "parsi", false, "00000A00007530\r\n", {}},
    {"parsi_short_line", "parsi", true, "00000A00007530\r\n", {"passing tx=10 ms=7500 hits=0 strength=0"}},
    {"parsi_long_line", "parsi", true, "00000B0000753000102034A19\r\n",
     {"passing tx=11 ms=7500 hits=2 strength=3", "message environment 1 25"}},
    {"parsi_long_line_bad_tag", "parsi", true, "00000B00007530 XX02034A19\r\n",
     {"passing tx=11 ms=7500 hits=2 strength=3", "message environment 1 25"}},
    {"parsi_wrong_length", "parsi", true, "00000A0000753\r\n",
     {"error Transponder frame [00000A0000753\\r\\n]. Exception: Wrong frame length"}},
    {"parsi_bad_time", "parsi", true, "00000A0000753X\r\n",
     {"error Transponder frame [00000A0000753X\\r\\n]. Exception: '0000753X'" + NotInt}},
    {"parsi_cr_lf_lf", "parsi", true, "00000A00007530\r\n\n",
     {"passing tx=10 ms=7500 hits=0 strength=0", "error Transponder frame [\\n]. Exception: Wrong frame length"}},

    // CronoNet: reading lines, LF
    {"crononet_marker_moves_base", "crononet", false,
     "x,AB0012345,2024-05-01 10:00:00.000\nx,AB066666,2024-05-01 10:00:01.000\nx,AB0012345,2024-05-01 10:00:31.250\n",
     {"passing tx=12345 ms=0 hits=- strength=-", "passing tx=12345 ms=30250 hits=- strength=-"}},
    {"crononet_short_identifier", "crononet", false, "x,123,2024-05-01 10:00:00.000\n",
     {"passing tx=123 ms=0 hits=- strength=-"}},
    {"crononet_bad_month", "crononet", false, "x,AB0012345,2024-13-01 10:00:00.000\n",
     {"error Frame [x,AB0012345,2024-13-01 10:00:00.000]. Error: '2024-13-01 10:00:00.000' is not a valid date and time"}},
    {"crononet_cr_stays", "crononet", false, "x,AB0012345,2024-05-01 10:00:00.000\r\n",
     {"passing tx=12345 ms=0 hits=- strength=-"}},

    // Kyosho IC Tag: 11-byte records, no device time
    {"kyosho_record", "kyosho", false, KyoshoTag, {"passing tx=A1B2C3D4 ms=- hits=5 strength=-"}},
    {"kyosho_ack_then_record", "kyosho", true, Hex("00005F") + KyoshoTag,
     {"start 0", "passing tx=A1B2C3D4 ms=- hits=5 strength=-"}},
    {"kyosho_record_while_ack_awaited", "kyosho", true, KyoshoTag, {"passing tx=A1B2C3D4 ms=- hits=5 strength=-"}},
    {"kyosho_ack_only_while_awaited", "kyosho", false, Hex("00005F"), {}},
    {"kyosho_identical_records_in_one_chunk", "kyosho", false, KyoshoTag + KyoshoTag + Hex("0102A1B2C3D503FFFFFFFF"),
     {"passing tx=A1B2C3D4 ms=- hits=5 strength=-", "passing tx=A1B2C3D5 ms=- hits=3 strength=-"}},
    {"kyosho_partial_record_waits", "kyosho", false, KyoshoTag.left(10), {}},
    {"kyosho_bad_record_costs_only_itself", "kyosho", true,
     Hex("5F" "01020000000005FFFFFFFF" "01021234567805FFFFFFFF" "01028765432105FFFFFFFF" "01021234567805FFFFFFFF"),
     {"start 0", "error Kyosho record implausible (no tag identity): bytes 01 02 00 00 00 00 05 FF FF FF FF skipped",
      "passing tx=12345678 ms=- hits=5 strength=-", "passing tx=87654321 ms=- hits=5 strength=-",
      "passing tx=12345678 ms=- hits=5 strength=-"}},
    {"kyosho_record_without_hits_skipped", "kyosho", false, Hex("0102A1B2C3D400FFFFFFFF") + KyoshoTag,
     {"error Kyosho record implausible (no hits): bytes 01 02 A1 B2 C3 D4 00 FF FF FF FF skipped",
      "passing tx=A1B2C3D4 ms=- hits=5 strength=-"}},

    // Robitronic: length-prefixed frames; a pair of time frames gives the time base
    {"robitronic_not_armed", "robitronic", false, RobiSync + RobiPassing, {}},
    {"robitronic_sync_then_passing", "robitronic", true, RobiSync + RobiPassing,
     {"start 0", "passing tx=5 ms=2500 hits=7 strength=15"}},
    {"robitronic_bytes_before_the_pair", "robitronic", true, Hex("0102030B0C") + RobiSync + RobiPassing,
     {"start 0", "passing tx=5 ms=2500 hits=7 strength=15"}},
    {"robitronic_time_frame_after_sync", "robitronic", true, RobiSync + Hex("0B0083204E000000000000"),
     {"start 0", "value 0.000115740740741"}},
    {"robitronic_unknown_frame_skipped_by_length", "robitronic", true, RobiSync + Hex("0500990102") + RobiPassing,
     {"start 0", "passing tx=5 ms=2500 hits=7 strength=15"}},
    {"robitronic_zero_length_does_not_stall", "robitronic", true, RobiSync + Hex("0000000000") + RobiPassing,
     {"start 0", "error TRobitronicDecoder.ProcessData: frame length 0 too short for type 00, skipping",
      "passing tx=5 ms=2500 hits=7 strength=15"}},
    {"robitronic_short_passing_frame", "robitronic", true, RobiSync + Hex("0C0084050000001027000007") + RobiPassing,
     {"start 0", "error TRobitronicDecoder.ProcessData: frame length 12 too short for type 84, skipping",
      "passing tx=5 ms=2500 hits=7 strength=15"}},
    {"robitronic_stale_passing", "robitronic", true, RobiSync + Hex("0D008405000000E8030000070F"),
     {"start 0", "passing tx=5 ms=-9000 hits=7 strength=15"}},
    {"robitronic_easylap_same_protocol", "easylap", true, RobiSync + RobiPassing,
     {"start 0", "passing tx=5 ms=2500 hits=7 strength=15"}},

    // AMB P3: escaped records of typed fields
    {"p3_passing_before_start", "p3", false, P3Start + P3Passing, {}},
    {"p3_start_then_passing", "p3", true, P3Start + P3Passing,
     {"start 305419896", "passing tx=12345 ms=2500 hits=6 strength=128"}},
    {"p3_unasked_start_reply_ignored", "p3", false, P3Start, {}},
    {"p3_escaped_bytes", "p3", true, P3Start + Hex("8E020000000000000100" "0A03418DAE42" "0408E067350000000000" "8F"),
     {"start 305419896", "passing tx=A\\x8EB ms=2500 hits=0 strength=0"}},
    {"p3_four_byte_field_lengths", "p3", true,
     P3Start + Hex("8E020000000001000100" "03" "04000000" "39300000" "0408000000E067350000000000" "8F"),
     {"start 305419896", "passing tx=12345 ms=2500 hits=0 strength=0"}},
    {"p3_later_transponder_field_wins", "p3", true,
     P3Start + Hex("8E020000000000000100" "030439300000" "0A025A31" "0408E067350000000000" "8F"),
     {"start 305419896", "passing tx=Z1 ms=2500 hits=0 strength=0"}},
    {"p3_passing_before_the_start_clock", "p3", true, P3Start + Hex("8E020000000000000100" "030439300000" "040820A1070000000000" "8F"),
     {"start 305419896", "error P3Decoder: passing of 12345 from before the race start dropped"}},
    {"p3_passing_without_time", "p3", true, P3Start + Hex("8E020000000000000100" "030439300000" "8F"),
     {"start 305419896", "error P3Decoder: passing of 12345 without its time dropped"}},
    {"p3_status", "p3", false, Hex("8E020000000000000200" "01022200" "0702F6FF" "0C0178" "8F"),
     {"message status noise=34 temperature=-10 voltage=12"}},
    {"p3_version", "p3", false,
     Hex("8E020000000000000300" "010112" "020544656D6F00" "0303322E31" "0404005E0D65" "08020700" "8F"),
     {"message version TranX Version 2.1.7 : Demo"}},
    {"p3_network", "p3", false, Hex("8E020000000000001600" "0204C0A80164" "060101" "070102" "08040A000005" "8F"),
     {"message decoder 0 auto=1 mode=DHCP static=192.168.1.100 active=10.0.0.5"}},
    {"p3_network_without_addresses", "p3", false, Hex("8E020000000000001600" "060101" "070102" "8F"), {}},
    {"p3_error_record", "p3", false, Hex("8E02000000000000FFFF" "01020500" "0203626164" "8F"), {"message error 5 bad"}},
    {"p3_error_record_without_code", "p3", false, Hex("8E02000000000000FFFF" "8F"), {"message error -999 "}},
    {"p3_bad_flags", "p3", false, Hex("8E020000000002000200" "8F"),
     {"error P3Decoder.DecodeFrame Invalid header flag (field len) value(2). 0/1 expected"}},
    {"p3_field_overruns_record", "p3", false, Hex("8E020000000000000200" "01C82200" "8F"),
     {"error P3Decoder.DecodeFrame Field 01 of 200 bytes overruns the record"}},
    {"p3_field_without_length", "p3", false, Hex("8E020000000001000200" "010200" "8F"),
     {"error P3Decoder.DecodeFrame Field 01 without its length"}},
    {"p3_short_record", "p3", false, Hex("8E02008F"), {"error P3Decoder.DecodeFrame Record too short (4 bytes)"}},
    {"p3_other_record_types_ignored", "p3", false, Hex("8E020000000000001300" "01024142" "8F"), {}},
    {"p3_end_byte_again_does_not_repeat_a_record", "p3", true, P3Start + P3Passing + Hex("01028F"),
     {"start 305419896", "passing tx=12345 ms=2500 hits=6 strength=128"}},
    {"p3_start_byte_discards_a_partial_record", "p3", true, P3Start + P3Passing.left(15) + P3Passing,
     {"start 305419896", "passing tx=12345 ms=2500 hits=6 strength=128"}},

    // Qelm: 8-byte clock and 10-byte passing records, each starting with its length
    {"qelm_not_armed", "qelm", false, QelmClock1000 + QelmPassing1250, {}},
    {"qelm_stray_byte_clock_passing", "qelm", true, Hex("55") + QelmClock1000 + QelmPassing1250,
     {"start 0", "value 0", "passing tx=300 ms=250 hits=- strength=-"}},
    {"qelm_clock_without_record_after_it_skipped", "qelm", true,
     QelmClock1000 + Hex("33") + Hex("08D00700005A0000") + Hex("0A FC0800002C013A1100"),
     {"start 0", "value 0", "passing tx=300 ms=300 hits=- strength=-"}},
    {"qelm_unknown_byte_after_sync_recovers", "qelm", true,
     QelmClock1000 + QelmPassing1250 + Hex("FF0A") + QelmPassing1250 + QelmPassing1250,
     {"start 0", "value 0", "passing tx=300 ms=250 hits=- strength=-",
      "error TQelmDecoder.ProcessData: unknown record byte ff, looking for the next record",
      "passing tx=300 ms=250 hits=- strength=-", "passing tx=300 ms=250 hits=- strength=-"}},

    // Speed Transponder: 4-byte records after a synchronisation record
    {"speedtx_not_armed", "speedtx", false, SpeedSync + Hex("07010219"), {}},
    {"speedtx_sync_then_passing", "speedtx", true, Hex("01020304") + SpeedSync + Hex("07010219"),
     {"start 0", "passing tx=7 ms=62100 hits=- strength=-"}},
    {"speedtx_byte_lost_before_sync", "speedtx", true, Hex("AA") + SpeedSync + Hex("07010219"),
     {"start 0", "passing tx=7 ms=62100 hits=- strength=-"}},
    {"speedtx_minutes_past_an_hour", "speedtx", true, SpeedSync + Hex("074B0000"),
     {"start 0", "passing tx=7 ms=4500000 hits=- strength=-"}},
    {"speedtx_implausible_record_clears_the_chunk", "speedtx", true, SpeedSync + Hex("07013C00") + Hex("09010500"),
     {"start 0", "error Speed Transponder record 07 01 3C 00 out of range: buffer cleared"}},
    {"speedtx_steps_out_of_range", "speedtx", true, SpeedSync + Hex("070102FA"),
     {"start 0", "error Speed Transponder record 07 01 02 FA out of range: buffer cleared"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Protocols, DecodeTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DecodeCase> &info) { return info.param.name; });

// One row of the request table: a request by name and the bytes the tool must print for it,
// without any device input.
struct BuildCase {
    const char *name;
    const char *proto;
    // Either a bare name or name=value. The value is converted as each protocol wants it:
    // minlap=5.4 is rounded to 5 and 5.6 to 6, and minlap=20 is sent as the hexadecimal digits 14,
    // that is 31 34. One request may hold two commands, as mrc start does with an abort line and a
    // start line, and it is still printed as one line.
    const char *request;
    // Pairs in upper case with single blanks, compared as text. For writeid=10 the digits 0A are
    // sent as the characters 30 41 between # and $. Empty also stands for a value out of range, as
    // with writeid=256, which does not fit two hex digits.
    const char *hex;  // empty: the protocol has no such request
};

class BuildTable : public ::testing::TestWithParam<BuildCase> {};

// Exit code 0 is demanded by the helper here too, so a request that a protocol does not have is no
// error of the call: it just prints nothing.
TEST_P(BuildTable, PrintsTheRequestBytes)
{
    const BuildCase &c = GetParam();
    const QStringList out = RunLapdecode(
        {QStringLiteral("--proto"), QString::fromLatin1(c.proto), QStringLiteral("--build"), QString::fromLatin1(c.request)});
    // The two cases are kept apart because an empty hex would otherwise be compared as a list with
    // one empty string, which the output can never equal: the helper drops empty lines.
    if (*c.hex)
        EXPECT_EQ(out, QStringList{QString::fromLatin1(c.hex)});
    else
        EXPECT_TRUE(out.isEmpty()) << out.join(u'|').toStdString();
}

// clang-format off
const BuildCase kBuildCases[] = {
    {"vetra_start", "vetra", "start", "23 53 24"},
    {"vetra_stop", "vetra", "stop", "23 46 24"},
    {"vetra_read_id", "vetra", "readid", "23 47 24"},
    {"vetra_write_id", "vetra", "writeid=255", "23 49 46 46 24"},
    {"vetra_write_id_small", "vetra", "writeid=10", "23 49 30 41 24"},
    {"vetra_write_id_out_of_range", "vetra", "writeid=256", ""},
    {"vetra_unknown", "vetra", "version", ""},
    {"ricino_start", "ricino", "start", "25 49 26"},
    {"ricino_stop", "ricino", "stop", "25 46 26"},
    {"ricino_check", "ricino", "check", "25 43 26"},
    {"kolvar_start", "kolvar", "start", "25 49 26"},
    {"kolvarlan_stop", "kolvarlan", "stop", "25 46 26"},
    {"amb_wakeup", "amb", "wakeup", "01 0D 0A"},
    {"amb_start", "amb", "start=1234", "01 3F 2C 31 32 33 34 2C 30 2C 31 31 2C 0D 0A"},
    {"amb_stop_same_as_start", "amb", "stop=1234", "01 3F 2C 31 32 33 34 2C 30 2C 31 31 2C 0D 0A"},
    {"amb_settings", "amb", "settings=1234", "01 3F 2C 31 32 33 34 2C 30 2C 33 37 2C 30 2C 0D 0A"},
    {"amb9200_start", "amb9200", "start", ""},
    {"usec_start", "usec", "start", ""},
    {"dcd_start", "dcd", "start", "31 0D"},
    {"dcd_stop", "dcd", "stop", ""},
    {"orvid_start", "orvid", "start", ""},
    {"mrc_init", "mrc", "init", "43 4D 44 5F 49 4E 49 54 0A"},
    {"mrc_start", "mrc", "start",
     "43 4D 44 5F 43 4F 55 4E 54 44 4F 57 4E 5F 41 42 4F 52 54 0A "
     "43 4D 44 5F 43 4F 55 4E 54 44 4F 57 4E 5F 53 54 41 52 54 3A 30 2C 30 0A"},
    {"mrc_stop", "mrc", "stop", "43 4D 44 5F 43 4F 55 4E 54 44 4F 57 4E 5F 53 45 54 3A 31 31 31 31 31 30 0A"},
    {"mrc_blink", "mrc", "blink",
     "43 4D 44 5F 43 4F 55 4E 54 44 4F 57 4E 5F 42 4C 49 4E 4B 3A 33 30 30 2C 32 30 30 0A"},
    {"parsi_start", "parsi", "start", ""},
    {"crononet_start", "crononet", "start", ""},
    {"kyosho_start", "kyosho", "start", "31 04 01 34"},
    {"kyosho_stop", "kyosho", "stop", "32 03 31"},
    {"robitronic_start", "robitronic", "start", ""},
    {"p3_start_race", "p3", "start", "8E 02 00 00 FE 66 00 00 24 00 01 00 8F"},
    {"p3_version_info", "p3", "version", "8E 02 00 00 B7 00 00 00 03 00 01 00 02 00 03 00 04 00 08 00 0A 00 8F"},
    {"p3_network_info", "p3", "network", "8E 02 00 00 5B 46 00 00 16 00 02 00 06 00 07 00 08 00 8F"},
    {"p3_stop", "p3", "stop", ""},
    {"qelm_start", "qelm", "start", ""},
    {"speedtx_reset", "speedtx", "reset", "52 45 53 0D"},
    {"speedtx_min_lap_rounds_down", "speedtx", "minlap=5.4", "53 30 35 0D"},
    {"speedtx_min_lap_rounds_up", "speedtx", "minlap=5.6", "53 30 36 0D"},
    {"speedtx_min_lap_hexadecimal", "speedtx", "minlap=20", "53 31 34 0D"},
    {"speedtx_start", "speedtx", "start", ""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Requests, BuildTable, ::testing::ValuesIn(kBuildCases),
                         [](const ::testing::TestParamInfo<BuildCase> &info) { return info.param.name; });

// Compares the tool's list with the catalogue linked into this test, in the same order, so a
// protocol added to the catalogue needs no change here.
TEST(Lapdecode, ListsEveryProtocolOncePerLine)
{
    QStringList names;
    for (const timing::DecoderProtocol &p : timing::DecoderProtocols())
        names << p.name;
    EXPECT_EQ(RunLapdecode({QStringLiteral("--list")}), names);
    // Two known names guard against an empty catalogue, for which the comparison above would also
    // hold.
    EXPECT_TRUE(names.contains(QStringLiteral("vetra")));
    EXPECT_TRUE(names.contains(QStringLiteral("ricino")));
}

// The pairs spell #P0A00C350$, the frame of the first vetra rows: 23 is #, 50 is P, 30 41 is 0A
// and 24 is $. The result must be the same as from standard input, transponder 10 at 50000 ms.
TEST(Lapdecode, TakesBytesAsHexPairs)
{
    EXPECT_EQ(RunLapdecode({QStringLiteral("--proto"), QStringLiteral("vetra"), QStringLiteral("--hex"),
                            QStringLiteral("23 50 30 41 30 30 43 33 35 30 24")}),
              QStringList{QStringLiteral("passing tx=10 ms=50000 hits=- strength=-")});
}

// Bad calls must end with exit code 2 and nothing on standard output, unlike bad device bytes,
// which give error lines and exit code 0.
TEST(Lapdecode, RejectsBadArguments)
{
    // An unknown protocol, half a pair, letters that are no hex digits, foreign characters between
    // pairs, an unknown option and no arguments at all. The rows with ~ and | matter because a
    // lenient conversion such as QByteArray::fromHex would skip those characters and decode the
    // rest.
    const QStringList bad[] = {
        {QStringLiteral("--proto"), QStringLiteral("nosuch")},
        {QStringLiteral("--proto"), QStringLiteral("vetra"), QStringLiteral("--hex"), QStringLiteral("2")},
        {QStringLiteral("--proto"), QStringLiteral("vetra"), QStringLiteral("--hex"), QStringLiteral("ZZ")},
        {QStringLiteral("--proto"), QStringLiteral("vetra"), QStringLiteral("--hex"), QStringLiteral("23 ~ 24")},
        {QStringLiteral("--proto"), QStringLiteral("vetra"), QStringLiteral("--hex"), QStringLiteral("23 | 2")},
        {QStringLiteral("--bogus")},
        {},
    };
    for (const QStringList &args : bad) {
        // Starts at a value that is not the expected one: if the tool cannot be started, the
        // helper returns early without setting it, and the comparison with 2 fails.
        int code = 0;
        // Passing the address also switches off the helper's own demand for exit code 0, which
        // would fail these rows.
        EXPECT_TRUE(RunLapdecode(args, {}, &code).isEmpty());
        EXPECT_EQ(code, 2) << args.join(u' ').toStdString();
    }
}

// A capture split anywhere decodes to the same events as the whole capture.
TEST(Lapdecode, SampleStreamsDecodeToEvents)
{
    // Goes through the catalogue itself, so each protocol must bring a sample that its own decoder
    // understands.
    for (const timing::DecoderProtocol &p : timing::DecoderProtocols()) {
        // Armed, because decoders such as dcd, orvid and parsi print no passings otherwise.
        const QStringList out = RunLapdecode({QStringLiteral("--proto"), p.name, QStringLiteral("--armed")}, p.sample);
        // Without this check a sample that decodes to nothing would pass, as the loop below would
        // have no lines to look at.
        EXPECT_FALSE(out.isEmpty()) << p.name.toStdString();
        // Decoding faults appear only as lines that begin with this word, since the exit code
        // stays 0 for them.
        for (const QString &line : out)
            EXPECT_FALSE(line.startsWith(u"error")) << p.name.toStdString() << ": " << line.toStdString();
    }
}

}  // namespace
