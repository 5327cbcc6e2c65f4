/*
 * Tests CWaveFile by writing files into a temporary directory, comparing their bytes with headers
 * built independently by header_bytes, and reading them back through a fresh object. WaveProbe
 * derives from CWaveFile only to expose its protected fields. The WaveFileTest fixture wraps the
 * write sequence (SetFileName, SetFilePath, OpenFile, SetUpHeader, WriteHeader, WriteSample,
 * CloseFile) and the read sequence into helpers that stop the test at the first failing step. The
 * cases cover the header layout, refused sizes, sample saturation, calls out of state, name
 * limits, links and non-regular files, read-back of samples, the displays, malformed headers,
 * buffers for odd headers, and replacement of a file only when it is whole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CWaveFile.h"
#include "captured_output.h"
#include "test_temp_dir.h"

namespace {

// The protected fields, for checking.
struct WaveProbe : CWaveFile {
    // Read-only views of the protected fields, so the tests can check what ReadHeader and
    // SetUpHeader store.
    uint32_t riff() const { return riffChunkSize; }
    uint32_t fmt_size() const { return fmtChunkSize; }
    uint16_t format() const { return fmtFormat; }
    uint16_t channels() const { return fmtChannels; }
    uint32_t rate() const { return fmtSamplesPerSec; }
    uint32_t bytes_per_sec() const { return fmtAvgBytesPerSec; }
    uint16_t align() const { return fmtBlockAlign; }
    uint16_t bits() const { return fmtBitsPerSample; }
    uint32_t data() const { return dataChunckSize; }
    uint32_t count() const { return nbData; }
    OpenFileMode mode() const { return OpenMode; }
};

std::string le16(unsigned v)
{
    // Low byte first, the file's byte order: le16(1000) is 0xe8, 0x03.
    return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}

std::string le32(uint32_t v)
{
    // Low half first, so le32(42) is the bytes 42, 0, 0, 0.
    return le16(v & 0xffff) + le16(v >> 16);
}

// The 44 header bytes, built field by field from the published layout.
std::string header_bytes(uint32_t riff, uint16_t channels, uint32_t rate, uint32_t bytes_per_sec,
                         uint16_t align, uint16_t bits, uint32_t data)
{
    // The format chunk size is always 16 and the format always 1 here, as SetUpHeader writes them.
    return "RIFF" + le32(riff) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(channels)
           + le32(rate) + le32(bytes_per_sec) + le16(align) + le16(bits) + "data" + le32(data);
}

struct WaveFileTest : ::testing::Test {
    // Each test gets its own directory, so file names may repeat across tests.
    TempDir dir;

    // Writes `samples` as name.wav in the temporary directory.
    void write_wave(const char *name, uint16_t channels, uint16_t bits,
                    const std::vector<double> &samples)
    {
        WaveProbe w;
        ASSERT_EQ(w.SetFileName(name), 0);
        ASSERT_EQ(w.SetFilePath(dir.path().c_str()), 0);
        ASSERT_EQ(w.OpenFile(WRITE), IO_SUCCESS);
        // Frames are samples per channel: six samples over two channels make 3. Filling the header
        // after OpenFile works, since nothing reaches the file until WriteHeader.
        ASSERT_EQ(w.SetUpHeader(static_cast<uint32_t>(samples.size() / channels), channels, 8000,
                                bits),
                  0);
        ASSERT_EQ(w.WriteHeader(), IO_SUCCESS);
        for (double s : samples)
            ASSERT_EQ(w.WriteSample(s), IO_SUCCESS);
        ASSERT_EQ(w.CloseFile(), IO_SUCCESS);
    }

    // Opens name.wav of the temporary directory for reading into w.
    void open_read(WaveProbe &w, const char *name)
    {
        ASSERT_EQ(w.SetFileName(name), 0);
        ASSERT_EQ(w.SetFilePath(dir.path().c_str()), 0);
        ASSERT_EQ(w.OpenFile(READ), IO_SUCCESS);
    }

    // open_read, then the header.
    void open_header(WaveProbe &w, const char *name)
    {
        open_read(w, name);
        ASSERT_EQ(w.ReadHeader(), IO_SUCCESS);
    }
};

TEST_F(WaveFileTest, ThreeSampleFileIsFiftyBytesByteForByte)
{
    write_wave("a", 1, 16, {12.9, -12.9, 1000.0});
    // 12.9 and -12.9 are truncated to 12 and -12. Three mono 16-bit samples make 6 data bytes, a
    // RIFF size of 6 + 36 = 42, and 8000 * 2 = 16000 bytes per second.
    const std::string expected = header_bytes(42, 1, 8000, 16000, 2, 16, 6) + le16(12)
                                 + le16(static_cast<uint16_t>(-12)) + le16(1000);
    EXPECT_EQ(read_file(dir.file("a.wav")), expected);
    EXPECT_EQ(expected.size(), 50u);
}

TEST_F(WaveFileTest, HeaderFieldsFollowTheLayoutAndRoundTrip)
{
    struct Case {
        uint32_t frames;
        uint16_t channels, bits;
        uint32_t riff, bytes_per_sec, align, data;
    };
    // Five 8-bit stereo frames give 10 data bytes, a RIFF size of 46, 16000 bytes per second and 2
    // bytes per frame. Four 16-bit stereo frames give 16 bytes, 52, 32000 and 4.
    const Case cases[] = {
        {3, 1, 16, 42, 16000, 2, 6},
        {5, 2, 8, 46, 16000, 2, 10},
        {4, 2, 16, 52, 32000, 4, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, " << c.channels << " x "
                                        << c.bits << " bits");
        write_wave("h", c.channels, c.bits, std::vector<double>(c.frames * c.channels, 7.0));
        const std::string bytes = read_file(dir.file("h.wav"));
        ASSERT_EQ(bytes.size(), WAVE_HEADER_BYTES + c.data);
        EXPECT_EQ(bytes.substr(0, WAVE_HEADER_BYTES),
                  header_bytes(c.riff, c.channels, 8000, c.bytes_per_sec,
                               static_cast<uint16_t>(c.align), c.bits, c.data));

        // A fresh object reads the header back; its count, data * 8 / (channels * bits), equals
        // the number of frames written.
        WaveProbe r;
        open_read(r, "h");
        ASSERT_EQ(r.ReadHeader(), IO_SUCCESS);
        EXPECT_EQ(r.riff(), c.riff);
        EXPECT_EQ(r.fmt_size(), 16u);
        EXPECT_EQ(r.format(), 1u);
        EXPECT_EQ(r.channels(), c.channels);
        EXPECT_EQ(r.rate(), 8000u);
        EXPECT_EQ(r.bytes_per_sec(), c.bytes_per_sec);
        EXPECT_EQ(r.align(), c.align);
        EXPECT_EQ(r.bits(), c.bits);
        EXPECT_EQ(r.data(), c.data);
        EXPECT_EQ(r.count(), c.frames);
        EXPECT_EQ(r.CloseFile(), IO_SUCCESS);
    }
}

TEST_F(WaveFileTest, SetUpHeaderRefusesWhatNoHeaderCanHold)
{
    struct Case {
        uint32_t n;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
    };
    // The size cases work out as follows. 2147483648 samples of 2 bytes are 2^32 bytes. 2147483630
    // samples give 4294967260 bytes, which fits until 36 is added. 2 channels at 2147483648 Hz of
    // 2 bytes are 2^33 bytes per second.
    const Case refused[] = {
        {0, 1, 8000, 16},          // no samples
        {10, 0, 8000, 16},         // no channel
        {10, 3, 8000, 16},         // more than two
        {10, 1, 8000, 12},         // neither 8 nor 16 bits
        {2147483648u, 1, 8000, 16}, // 2^32 data bytes
        {2147483630u, 1, 8000, 16}, // data fits, data + 36 does not
        {10, 2, 2147483648u, 16},  // 2^33 bytes per second
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.channels << " " << c.rate << " "
                                        << c.bits);
        WaveProbe w;
        // A valid header is set first, so each refusal can be seen to leave the count, data size
        // and rate unchanged.
        ASSERT_EQ(w.SetUpHeader(5, 1, 100, 8), 0);
        EXPECT_EQ(w.SetUpHeader(c.n, c.channels, c.rate, c.bits), -1);
        EXPECT_EQ(w.count(), 5u);
        EXPECT_EQ(w.data(), 5u);
        EXPECT_EQ(w.rate(), 100u);
    }
    // 2^28 samples of 16 bits: the sizes are 2^29 bytes, not a wrapped 0.
    WaveProbe w;
    ASSERT_EQ(w.SetUpHeader(268435456u, 1, 8000, 16), 0);
    EXPECT_EQ(w.data(), 536870912u);
    EXPECT_EQ(w.riff(), 536870948u);
}

TEST_F(WaveFileTest, SamplesAreTruncatedAndSaturated)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        int16_t out16;
        uint8_t out8;
    };
    // The 8-bit column is the low byte of the 16-bit result. 300 is 0x012c, low byte 44; -12 is
    // 0xfff4, giving 0xf4; -1 gives 255; 32766 is 0x7ffe, giving 0xfe; -32768 is 0x8000, giving 0.
    // The infinities saturate like any large value.
    const Case cases[] = {
        {12.9, 12, 12},
        {-12.9, -12, 0xf4},
        {300.0, 300, 44}, // an 8-bit file gets the low byte
        {-1.0, -1, 255},
        {32766.99, 32766, 0xfe},
        {32767.0, 32767, 0xff},
        {40000.0, 32767, 0xff},
        {inf, 32767, 0xff},
        {-32768.0, -32768, 0},
        {-40000.0, -32768, 0},
        {-inf, -32768, 0},
        {std::nan(""), 0, 0},
    };
    std::vector<double> in;
    for (const Case &c : cases)
        in.push_back(c.in);
    // The same inputs go to a 16-bit file and an 8-bit file, so both columns are checked side by
    // side.
    write_wave("s16", 1, 16, in);
    write_wave("s8", 1, 8, in);
    const std::string b16 = read_file(dir.file("s16.wav"));
    const std::string b8 = read_file(dir.file("s8.wav"));
    ASSERT_EQ(b16.size(), WAVE_HEADER_BYTES + 2 * in.size());
    ASSERT_EQ(b8.size(), WAVE_HEADER_BYTES + in.size());
    for (size_t i = 0; i < in.size(); i++) {
        SCOPED_TRACE(cases[i].in);
        // Sample i starts after the 44 header bytes, at offset 2 * i for 16 bits and at offset i
        // for 8 bits.
        EXPECT_EQ(b16.substr(WAVE_HEADER_BYTES + 2 * i, 2),
                  le16(static_cast<uint16_t>(cases[i].out16)));
        EXPECT_EQ(static_cast<uint8_t>(b8[WAVE_HEADER_BYTES + i]), cases[i].out8);
    }
}

TEST_F(WaveFileTest, CallsOutOfStateAreRefused)
{
    WaveProbe w;
    // With no file open every I/O call is refused, and opening in CLOSED mode is refused as well.
    EXPECT_EQ(w.CloseFile(), IO_INVALID_CALL);
    EXPECT_EQ(w.WriteHeader(), IO_INVALID_CALL);
    EXPECT_EQ(w.ReadHeader(), IO_INVALID_CALL);
    EXPECT_EQ(w.ReadSignal(), IO_INVALID_CALL);
    EXPECT_EQ(w.OpenFile(CLOSED), IO_INVALID_CALL);
    ASSERT_EQ(w.SetFilePath(dir.path().c_str()), 0);
    ASSERT_EQ(w.SetFileName("st"), 0);
    ASSERT_EQ(w.OpenFile(WRITE), IO_SUCCESS);
    // No SetUpHeader yet: nothing to write samples against.
    EXPECT_EQ(w.WriteSample(1.0), IO_INVALID_CALL);
    // A second open keeps the stream that is open.
    EXPECT_EQ(w.OpenFile(WRITE), IO_INVALID_CALL);
    EXPECT_EQ(w.OpenFile(READ), IO_INVALID_CALL);
    EXPECT_EQ(w.mode(), WRITE);
    EXPECT_EQ(w.ReadHeader(), IO_INVALID_CALL);
    // A width neither 8 nor 16 writes nothing and succeeds.
    w.SetfmtBitsPerSample(12);
    w.SetnbData(1);
    EXPECT_EQ(w.WriteSample(5.0), IO_SUCCESS);
    EXPECT_EQ(w.CloseFile(), IO_SUCCESS);
    EXPECT_EQ(w.mode(), CLOSED);
    // Neither a header nor any samples were written, so the committed file is empty.
    EXPECT_EQ(read_file(dir.file("st.wav")), "");
    EXPECT_EQ(w.CloseFile(), IO_INVALID_CALL);
}

TEST_F(WaveFileTest, NamesAreBoundedAndJoinedWithASlash)
{
    WaveProbe w;
    const std::string n255(255, 'n');
    // 255 characters fit; one more is refused and the field keeps the earlier name.
    EXPECT_EQ(w.SetFileName(n255.c_str()), 0);
    EXPECT_EQ(w.SetFileName((n255 + "x").c_str()), -1);
    EXPECT_EQ(std::string(w.GetFileName()), n255);
    EXPECT_EQ(w.SetFilePath((n255 + "x").c_str()), -1);
    // The refused path leaves the field as the constructor set it, empty.
    EXPECT_EQ(std::string(w.GetFilePath()), "");

    // The directory is given without a trailing slash, so the file appearing as out/a.wav shows
    // that OpenFile joins the two with a separator.
    ASSERT_EQ(mkdir(dir.file("out").c_str(), 0700), 0);
    ASSERT_EQ(w.SetFilePath(dir.file("out").c_str()), 0);
    ASSERT_EQ(w.SetFileName("a"), 0);
    ASSERT_EQ(w.OpenFile(WRITE), IO_SUCCESS);
    EXPECT_EQ(w.CloseFile(), IO_SUCCESS);
    EXPECT_TRUE(file_exists(dir.file("out/a.wav")));
}

TEST_F(WaveFileTest, WriteNeverFollowsALinkAndReadNeedsARegularFile)
{
    ASSERT_TRUE(write_file(dir.file("target"), "keep"));
    // l.wav is a symbolic link to target; the open for writing must fail and leave target holding
    // "keep".
    ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("l.wav").c_str()), 0);
    WaveProbe w;
    ASSERT_EQ(w.SetFilePath(dir.path().c_str()), 0);
    ASSERT_EQ(w.SetFileName("l"), 0);
    EXPECT_EQ(w.OpenFile(WRITE), IO_ERROR_FILE);
    EXPECT_EQ(w.mode(), CLOSED);
    EXPECT_EQ(read_file(dir.file("target")), "keep");

    // A directory named d.wav and an absent file are both refused for reading.
    ASSERT_EQ(mkdir(dir.file("d.wav").c_str(), 0700), 0);
    ASSERT_EQ(w.SetFileName("d"), 0);
    EXPECT_EQ(w.OpenFile(READ), IO_ERROR_FILE);
    ASSERT_EQ(w.SetFileName("missing"), 0);
    EXPECT_EQ(w.OpenFile(READ), IO_ERROR_FILE);
}

TEST_F(WaveFileTest, SignalReadBackGivesMaximaAndLines)
{
    // An all-negative mono signal.
    write_wave("one", 1, 16, {-5, -3, -9});
    WaveProbe r1;
    open_header(r1, "one");
    ASSERT_EQ(r1.ReadSignal(), IO_SUCCESS);
    // One channel starts from 0, so an all-negative signal gives 0.
    EXPECT_EQ(r1.GetMax(), 0);
    EXPECT_EQ(r1.GetMin(), 0);
    EXPECT_EQ(captured([&] { r1.AfficheSignal(); }), "Ligne 1 : -5\nLigne 2 : -3\nLigne 3 : -9\n");
    // Read again: the first buffers are freed (the sanitizer build sees a
    // leak otherwise).
    ASSERT_EQ(r1.CloseFile(), IO_SUCCESS);
    // Reopening keeps the names, so the same object reads the same file. ReadSignal frees the
    // earlier buffers before allocating new ones.
    ASSERT_EQ(r1.OpenFile(READ), IO_SUCCESS);
    ASSERT_EQ(r1.ReadHeader(), IO_SUCCESS);
    ASSERT_EQ(r1.ReadSignal(), IO_SUCCESS);
    EXPECT_EQ(captured([&] { r1.AfficheSignal(); }), "Ligne 1 : -5\nLigne 2 : -3\nLigne 3 : -9\n");

    // Interleaved frames: right gets -5, -3, -9 (maximum -3) and left gets -7, -8, -6 (maximum
    // -6).
    write_wave("two", 2, 16, {-5, -7, -3, -8, -9, -6});
    WaveProbe r2;
    open_header(r2, "two");
    ASSERT_EQ(r2.ReadSignal(), IO_SUCCESS);
    // Both start at 1, so any value left unwritten would show.
    short right = 1, left = 1;
    r2.GetMax(&right, &left);
    EXPECT_EQ(right, -3);
    EXPECT_EQ(left, -6);
    EXPECT_EQ(r2.GetMax(), 0); // one-channel form on two channels
    EXPECT_EQ(captured([&] { r2.AfficheSignal(); }),
              "Ligne 1 : -5 --- -7\nLigne 2 : -3 --- -8\nLigne 3 : -9 --- -6\n");

    // 200 is written as the low byte 0xc8 and read back unsigned as 200, not as a negative value.
    write_wave("u8", 1, 8, {200, 1});
    WaveProbe r3;
    open_header(r3, "u8");
    ASSERT_EQ(r3.ReadSignal(), IO_SUCCESS);
    EXPECT_EQ(r3.GetMax(), 200); // 8-bit samples read as 0..255
}

TEST_F(WaveFileTest, HeaderDisplayLabelsEveryField)
{
    WaveProbe w;
    // The path ends in a slash and the display joins path and name without adding one, giving
    // out/a; no file is opened.
    ASSERT_EQ(w.SetFilePath("out/"), 0);
    ASSERT_EQ(w.SetFileName("a"), 0);
    ASSERT_EQ(w.SetUpHeader(3, 1, 8000, 16), 0);
    EXPECT_EQ(captured([&] { w.AfficheHeader(); }),
              "--->Fichier : out/a\n"
              "Taille du riff chunck : 42\n"
              "Taille du fmt chunck : 16\n"
              "Format : 1\n"
              "Nombre de voie : 1\n"
              "Frequence d'echantillonage : 8000\n"
              "Estimation buffer : 16000\n"
              "Type : 2\n"
              "Nombre de bits par echantillon : 16\n"
              "Taille du data chunck : 6\n"
              "Nombre de points par voie : 3\n"
              "\n");
}

TEST_F(WaveFileTest, MalformedHeadersAreFileErrors)
{
    struct Case {
        const char *what;
        std::string bytes;
    };
    // The first case is cut at 30 bytes, inside the bytes-per-second field. In the last,
    // 0xffffffff data bytes of 1-bit mono give 34359738360 samples, beyond 32 bits.
    const Case cases[] = {
        {"cut in the format chunk", header_bytes(42, 1, 8000, 16000, 2, 16, 6).substr(0, 30)},
        {"no channel", header_bytes(42, 0, 8000, 16000, 2, 16, 6)},
        {"no bits", header_bytes(42, 1, 8000, 16000, 2, 0, 6)},
        {"count beyond 32 bits", header_bytes(42, 1, 8000, 16000, 2, 1, 0xffffffffu)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_file(dir.file("bad.wav"), c.bytes));
        WaveProbe r;
        open_read(r, "bad");
        EXPECT_EQ(r.ReadHeader(), IO_ERROR_FILE);
    }
}

// Whatever a header announces, ReadSignal makes no buffer the file cannot
// fill: only 8- and 16-bit samples of 1 or 2 channels are read, and only
// when the rest of the file holds them.
TEST_F(WaveFileTest, SignalOfAnOddHeaderGetsNoBuffer)
{
    struct Case {
        const char *what;
        std::string bytes;
        StatusIO result;
    };
    const std::string tail = "abcdef";
    // Widths other than 8 and 16, or 3 channels, give IO_INVALID_CALL. Valid formats whose data
    // exceed the 6 bytes left give IO_ERROR_FILE: 0xffffffff bytes of 8 bits, 0xfffffff0 bytes of
    // 16-bit stereo and 8 bytes of 16-bit mono all need more than 6.
    const Case cases[] = {
        // 0xfffffff8 samples of 1 bit: 8.6 GB of 16-bit buffer for 6 bytes.
        {"1 bit, absurd size", header_bytes(0, 1, 8000, 1000, 1, 1, 0x1fffffffu) + tail,
         IO_INVALID_CALL},
        {"1 bit, size of the file", header_bytes(0, 1, 8000, 1000, 1, 1, 6) + tail,
         IO_INVALID_CALL},
        {"4 bits", header_bytes(0, 1, 8000, 4000, 1, 4, 0x3fffffffu) + tail, IO_INVALID_CALL},
        {"24 bits, 2 channels", header_bytes(0, 2, 8000, 48000, 6, 24, 6) + tail,
         IO_INVALID_CALL},
        {"3 channels", header_bytes(0, 3, 8000, 48000, 6, 16, 0xfffffff0u) + tail,
         IO_INVALID_CALL},
        {"8 bits, absurd size", header_bytes(0, 1, 8000, 8000, 1, 8, 0xffffffffu) + tail,
         IO_ERROR_FILE},
        {"16 bits, 2 channels, absurd size",
         header_bytes(0, 2, 8000, 32000, 4, 16, 0xfffffff0u) + tail, IO_ERROR_FILE},
        {"16 bits, data beyond the file", header_bytes(0, 1, 8000, 16000, 2, 16, 8) + tail,
         IO_ERROR_FILE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(write_file(dir.file("odd.wav"), c.bytes));
        WaveProbe r;
        open_header(r, "odd");
        EXPECT_EQ(r.ReadSignal(), c.result);
        // Both start at 1, so they show that GetMax wrote nothing, since no buffer exists after a
        // refusal.
        short right = 1, left = 1;
        r.GetMax(&right, &left);
        EXPECT_EQ(right, 1);
        EXPECT_EQ(r.GetMax(), 0);
        // No buffers, so nothing is displayed.
        EXPECT_EQ(captured([&] { r.AfficheSignal(); }), "");
    }
    // At the edge: data that fills the file exactly is read.
    ASSERT_TRUE(write_file(dir.file("full.wav"),
                           header_bytes(0, 2, 8000, 32000, 4, 16, 4) + le16(7) + le16(65535)));
    WaveProbe r;
    open_header(r, "full");
    ASSERT_EQ(r.ReadSignal(), IO_SUCCESS);
    EXPECT_EQ(captured([&] { r.AfficheSignal(); }), "Ligne 1 : 7 --- -1\n");
}

// A file being written takes its name only when CloseFile puts it there
// whole: until then the name keeps the earlier file, and an object
// destroyed before (a trace that failed halfway) leaves it as it was.
TEST_F(WaveFileTest, WrittenFileTakesItsNameWholeOrNotAtAll)
{
    // An earlier file under the name, to be either kept or replaced whole.
    ASSERT_TRUE(write_file(dir.file("open.wav"), "earlier"));
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "destroyed open");
        {
            WaveProbe w;
            ASSERT_EQ(w.SetFilePath(dir.path().c_str()), 0);
            ASSERT_EQ(w.SetFileName("open"), 0);
            ASSERT_EQ(w.OpenFile(WRITE), IO_SUCCESS);
            ASSERT_EQ(w.SetUpHeader(1, 1, 8000, 16), 0);
            ASSERT_EQ(w.WriteHeader(), IO_SUCCESS);
            ASSERT_EQ(w.WriteSample(3.0), IO_SUCCESS);
            EXPECT_EQ(read_file(dir.file("open.wav")), "earlier");
            // While writing, the directory holds open.wav and the private file being written.
            EXPECT_EQ(directory_entries(dir.path()).size(), 2u);
            if (close) {
                EXPECT_EQ(w.CloseFile(), IO_SUCCESS);
            }
        }
        // Either way the private file is gone: closing renames it into place, and destruction
        // removes it.
        EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"open.wav"});
        // One 16-bit mono sample gives 2 data bytes and a RIFF size of 2 + 36 = 38.
        EXPECT_EQ(read_file(dir.file("open.wav")),
                  close ? header_bytes(38, 1, 8000, 16000, 2, 16, 2) + le16(3) : "earlier");
    }
}

} // namespace
