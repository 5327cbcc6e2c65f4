/*
 * Reads and writes PCM WAVE files through a fixed 44-byte header that the object keeps field by
 * field. A writer sets a directory and a name, calls OpenFile(WRITE), fills the fields (with
 * SetUpHeader or the setters), and writes them with WriteHeader. It then writes each sample with
 * WriteSample and ends with CloseFile, which puts the file under its name. A reader calls
 * OpenFile(READ), then ReadHeader, which derives nbData, then ReadSignal, which loads the samples
 * into one or two heap buffers that GetMax and AfficheSignal use. Every call checks OpenMode
 * first, so a call out of that order returns IO_INVALID_CALL.
 */
#include "CWaveFile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "path_names.h"
#include "safe_files.h"
#include "text_fields.h"

namespace {

// Size of the format chunk body and the header bytes that follow the RIFF
// size field besides the samples.
const uint32_t fmt_body = 16;
// The 36 bytes are 4 for "WAVE", 8 for the "fmt " tag and size, 16 for the format body and 8 for
// the "data" tag and size. With 6 data bytes the RIFF size is 42 and the file is 50 bytes.
const uint32_t riff_overhead = 36;

bool put_bytes(FILE *f, const unsigned char *b, size_t n)
{
    // One item of n bytes, so the result is true only when all n bytes were written.
    return fwrite(b, n, 1, f) == 1;
}

bool put_u16(FILE *f, uint16_t v)
{
    // Low byte first: 0x1234 is written as 0x34, then 0x12.
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xff),
                                static_cast<unsigned char>(v >> 8)};
    return put_bytes(f, b, 2);
}

bool put_u32(FILE *f, uint32_t v)
{
    const unsigned char b[4] = {
        static_cast<unsigned char>(v & 0xff), static_cast<unsigned char>((v >> 8) & 0xff),
        static_cast<unsigned char>((v >> 16) & 0xff), static_cast<unsigned char>(v >> 24)};
    return put_bytes(f, b, 4);
}

bool put_tag(FILE *f, const char *tag)
{
    return put_bytes(f, reinterpret_cast<const unsigned char *>(tag), 4);
}

bool get_u16(FILE *f, uint16_t *v)
{
    // The bytes are joined low byte first, so the value does not depend on the host's byte order.
    unsigned char b[2];
    if (fread(b, 2, 1, f) != 1)
        return false;
    *v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool get_u32(FILE *f, uint32_t *v)
{
    unsigned char b[4];
    if (fread(b, 4, 1, f) != 1)
        return false;
    *v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8)
         | (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool skip_tag(FILE *f)
{
    // Reads the four tag bytes and drops them; ReadHeader does not compare them with "RIFF",
    // "WAVE", "fmt " or "data".
    char tag[4];
    return fread(tag, 4, 1, f) == 1;
}

// One sample of the given width from f into *v: 8 bits as 0..255, 16 bits
// signed, any other width reads nothing and leaves *v.
bool get_sample(FILE *f, uint16_t bits, int16_t *v)
{
    // An 8-bit byte is stored unchanged, with no offset, so 200 reads as 200. A 16-bit value is
    // reinterpreted as signed, so 0xffff reads as -1. Other widths return true without reading;
    // ReadSignal refuses them before its loop.
    if (bits == 8) {
        unsigned char b;
        if (fread(&b, 1, 1, f) != 1)
            return false;
        *v = b;
    } else if (bits == 16) {
        uint16_t u;
        if (!get_u16(f, &u))
            return false;
        *v = static_cast<int16_t>(u);
    }
    return true;
}

int set_name(char *field, const char *name)
{
    // A name of 256 characters or more is refused and the field is left untouched; 255 characters
    // fit with the terminating null.
    if (strlen(name) >= WAVE_NAME_WIDTH)
        return -1;
    copy_text(field, WAVE_NAME_WIDTH, name);
    return 0;
}

} // namespace

CWaveFile::CWaveFile()
    : pOnFile(nullptr), OpenMode(CLOSED), riffChunkSize(0), fmtChunkSize(0), fmtFormat(0),
      fmtChannels(0), fmtSamplesPerSec(0), fmtAvgBytesPerSec(0), fmtBlockAlign(0),
      fmtBitsPerSample(0), dataChunckSize(0), nbData(0), pOnRightData(nullptr),
      pOnLeftData(nullptr), nbDataInMem(0)
{
    // Empty strings, so the getters and AfficheHeader show "" before any Set call.
    memset(FileName, 0, sizeof FileName);
    memset(FilePath, 0, sizeof FilePath);
}

CWaveFile::~CWaveFile()
{
    // A file being written goes with Written (its private name removed).
    if (pOnFile != nullptr && OpenMode == READ)
        fclose(pOnFile);
    FreeSignal();
}

void CWaveFile::FreeSignal()
{
    // free ignores null, so this also runs when no buffers exist. nbDataInMem goes to 0, so GetMax
    // and AfficheSignal see no samples afterwards.
    free(pOnRightData);
    free(pOnLeftData);
    pOnRightData = nullptr;
    pOnLeftData = nullptr;
    nbDataInMem = 0;
}

StatusIO CWaveFile::OpenFile(OpenFileMode mode)
{
    if (OpenMode != CLOSED || mode == CLOSED)
        return IO_INVALID_CALL;
    // With FilePath "out" and FileName "a" the path is out/a.wav; join_path supplies the
    // separator, as the tests show.
    const std::string path = join_path(std::string(FilePath), std::string(FileName) + ".wav");
    // Writing goes through Written, which owns the stream until CloseFile commits it; reading
    // opens the file directly.
    FILE *f = mode == READ ? open_input(path.c_str(), "rb") : Written.open(path.c_str(), "wb");
    if (f == nullptr)
        return IO_ERROR_FILE;
    pOnFile = f;
    // pOnFile and OpenMode change only on success, so a failed open leaves the object CLOSED.
    OpenMode = mode;
    return IO_SUCCESS;
}

StatusIO CWaveFile::ReadHeader()
{
    if (OpenMode != READ)
        return IO_INVALID_CALL;
    FILE *f = pOnFile;
    // The && chain stops at the first short read. The reads follow the file's order: RIFF tag,
    // RIFF size, "WAVE", "fmt ", the format fields, "data", then the data size.
    const bool read = skip_tag(f) && get_u32(f, &riffChunkSize) && skip_tag(f) && skip_tag(f)
                      && get_u32(f, &fmtChunkSize) && get_u16(f, &fmtFormat)
                      && get_u16(f, &fmtChannels) && get_u32(f, &fmtSamplesPerSec)
                      && get_u32(f, &fmtAvgBytesPerSec) && get_u16(f, &fmtBlockAlign)
                      && get_u16(f, &fmtBitsPerSample) && skip_tag(f)
                      && get_u32(f, &dataChunckSize);
    // Zero channels or zero bits would divide by zero below.
    if (!read || fmtChannels == 0 || fmtBitsPerSample == 0)
        return IO_ERROR_FILE;
    // Samples per channel: 6 data bytes, 1 channel and 16 bits give 6 * 8 / 16 = 3. The product is
    // formed in 64 bits so it cannot wrap. 0xffffffff bytes of 1-bit mono give 34359738360
    // samples, above UINT32_MAX, so that header is refused.
    const uint64_t count = static_cast<uint64_t>(dataChunckSize) * 8
                           / (static_cast<uint64_t>(fmtChannels) * fmtBitsPerSample);
    if (count > UINT32_MAX)
        return IO_ERROR_FILE;
    nbData = static_cast<uint32_t>(count);
    return IO_SUCCESS;
}

StatusIO CWaveFile::ReadSignal()
{
    if (OpenMode != READ)
        return IO_INVALID_CALL;
    // Earlier buffers are freed first, so a second ReadSignal on the same object does not leak
    // them, and every refusal below leaves no buffers.
    FreeSignal();
    if (nbData > 0 && fmtChannels != 1 && fmtChannels != 2)
        return IO_INVALID_CALL;
    // Only 8- and 16-bit samples are read; a buffer for samples of another
    // width would hold nothing read and could be far larger than the file
    // (a 1-bit header announces 16 bytes of buffer per byte of data).
    if (nbData > 0 && fmtBitsPerSample != 8 && fmtBitsPerSample != 16)
        return IO_INVALID_CALL;
    // A header announcing more samples than the file holds gets no buffers
    // of that size.
    const uint64_t needed = static_cast<uint64_t>(nbData) * fmtChannels * (fmtBitsPerSample / 8);
    // bytes_left gives what remains after the header, negative when that is unknown. For example,
    // 16-bit mono with a data size of 8 announces 4 samples and needs 8 bytes, so a file with 6
    // bytes left is refused.
    const long long left = bytes_left(pOnFile);
    if (left < 0 || needed > static_cast<uint64_t>(left))
        return IO_ERROR_FILE;
    // At least one element: calloc of zero elements may return null, which the check below would
    // take for a failure.
    const size_t n = nbData > 0 ? nbData : 1;
    pOnRightData = static_cast<int16_t *>(calloc(n, sizeof(int16_t)));
    if (fmtChannels == 2)
        pOnLeftData = static_cast<int16_t *>(calloc(n, sizeof(int16_t)));
    if (pOnRightData == nullptr || (fmtChannels == 2 && pOnLeftData == nullptr)) {
        FreeSignal();
        return IO_ERROR_MEM;
    }
    // Set before the loop, so after a short read the buffers stay, with the unread samples still
    // zero.
    nbDataInMem = nbData;
    // Samples are interleaved by frame: the first sample of each frame goes to pOnRightData and,
    // for two channels, the second goes to pOnLeftData.
    for (uint32_t i = 0; i < nbData; i++) {
        if (!get_sample(pOnFile, fmtBitsPerSample, &pOnRightData[i]))
            return IO_ERROR_FILE;
        if (fmtChannels == 2 && !get_sample(pOnFile, fmtBitsPerSample, &pOnLeftData[i]))
            return IO_ERROR_FILE;
    }
    return IO_SUCCESS;
}

StatusIO CWaveFile::WriteHeader()
{
    if (OpenMode != WRITE)
        return IO_INVALID_CALL;
    FILE *f = pOnFile;
    // The fields are written as they stand, whatever their values; SetUpHeader is what keeps them
    // consistent with each other.
    const bool written = put_tag(f, "RIFF") && put_u32(f, riffChunkSize) && put_tag(f, "WAVE")
                         && put_tag(f, "fmt ") && put_u32(f, fmtChunkSize)
                         && put_u16(f, fmtFormat) && put_u16(f, fmtChannels)
                         && put_u32(f, fmtSamplesPerSec) && put_u32(f, fmtAvgBytesPerSec)
                         && put_u16(f, fmtBlockAlign) && put_u16(f, fmtBitsPerSample)
                         && put_tag(f, "data") && put_u32(f, dataChunckSize);
    return written ? IO_SUCCESS : IO_ERROR_FILE;
}

StatusIO CWaveFile::WriteSample(double dSample)
{
    // nbData 0 means no header has been set up (SetUpHeader refuses 0), so there is nothing to
    // write samples against.
    if (OpenMode == CLOSED || nbData == 0)
        return IO_INVALID_CALL;
    short v;
    // NaN is tested first because every comparison with it is false. The range tests come before
    // the cast because converting a double outside the short range is undefined. 32766.99 gives
    // 32766, -12.9 gives -12 and 40000 gives 32767.
    if (std::isnan(dSample))
        v = 0;
    else if (dSample >= 32767.0)
        v = 32767;
    else if (dSample <= -32768.0)
        v = -32768;
    else
        v = static_cast<short>(dSample); // truncation toward zero
    if (fmtBitsPerSample == 16)
        return Write16BitSample(v);
    // The low byte of the signed value is written, with no offset: 300 writes 44, -1 writes 255
    // and -12 writes 0xf4.
    if (fmtBitsPerSample == 8)
        return Write8BitSample(static_cast<unsigned char>(v & 0xff));
    return IO_SUCCESS;
}

StatusIO CWaveFile::CloseFile()
{
    if (OpenMode == CLOSED)
        return IO_INVALID_CALL;
    if (OpenMode == WRITE) {
        // The stream belongs to Written, so the object is released and set CLOSED before commit,
        // whatever commit returns; commit returns 1 on success.
        pOnFile = nullptr;
        OpenMode = CLOSED;
        return Written.commit() == 1 ? IO_SUCCESS : IO_ERROR_FILE;
    }
    // The error flag is read before fclose, because the stream cannot be queried after it closes.
    // All three steps run even when one of them fails.
    const bool had_error = ferror(pOnFile) != 0;
    const bool flushed = fflush(pOnFile) == 0;
    const bool closed = fclose(pOnFile) == 0;
    pOnFile = nullptr;
    OpenMode = CLOSED;
    return had_error || !flushed || !closed ? IO_ERROR_FILE : IO_SUCCESS;
}

int CWaveFile::SetFileName(const char *szFileName)
{
    return set_name(FileName, szFileName);
}

int CWaveFile::SetFilePath(const char *szFilePath)
{
    return set_name(FilePath, szFilePath);
}

void CWaveFile::SetriffChunkSize(uint32_t v) { riffChunkSize = v; }
void CWaveFile::SetfmtChunkSize(uint32_t v) { fmtChunkSize = v; }
void CWaveFile::SetfmtFormat(uint16_t v) { fmtFormat = v; }
void CWaveFile::SetfmtChannels(uint16_t v) { fmtChannels = v; }
void CWaveFile::SetfmtSamplesPerSec(uint32_t v) { fmtSamplesPerSec = v; }
void CWaveFile::SetfmtAvgBytesPerSec(uint32_t v) { fmtAvgBytesPerSec = v; }
void CWaveFile::SetfmtBlockAlign(uint16_t v) { fmtBlockAlign = v; }
void CWaveFile::SetfmtBitsPerSample(uint16_t v) { fmtBitsPerSample = v; }
void CWaveFile::SetdataChunckSize(uint32_t v) { dataChunckSize = v; }
void CWaveFile::SetnbData(uint32_t v) { nbData = v; }

int CWaveFile::SetUpHeader(uint32_t nData, uint16_t nbChannel, uint32_t sampleRate,
                           uint16_t bitsPerSample)
{
    // One or two channels and 8 or 16 bits only; ReadSignal reads no other format.
    if (nData == 0 || nbChannel == 0 || nbChannel > 2
        || (bitsPerSample != 8 && bitsPerSample != 16))
        return -1;
    // Sizes are formed in 64 bits: a count whose sizes overflow the 32-bit
    // fields would give a header that lies about its data.
    const uint64_t data = static_cast<uint64_t>(nbChannel) * nData * bitsPerSample / 8;
    // Bytes per second: 1 channel at 8000 Hz of 16 bits gives 16000. Both sizes are checked before
    // any field is set, so a refusal leaves the header as it was.
    const uint64_t rate = static_cast<uint64_t>(nbChannel) * sampleRate * bitsPerSample / 8;
    if (data + riff_overhead > UINT32_MAX || rate > UINT32_MAX)
        return -1;
    fmtFormat = 1;
    fmtChannels = nbChannel;
    fmtSamplesPerSec = sampleRate;
    fmtBitsPerSample = bitsPerSample;
    // 2 channels of 16 bits make 4 bytes per frame. The value is at most 2 * 16 / 8 = 4, so the
    // narrowing keeps it whole.
    fmtBlockAlign = static_cast<uint16_t>(fmtChannels * fmtBitsPerSample / 8);
    fmtAvgBytesPerSec = static_cast<uint32_t>(rate);
    dataChunckSize = static_cast<uint32_t>(data);
    // Cannot wrap, because data + riff_overhead was checked against UINT32_MAX above.
    riffChunkSize = dataChunckSize + riff_overhead;
    fmtChunkSize = fmt_body;
    nbData = nData;
    return 0;
}

short CWaveFile::GetMax()
{
    // Starts from 0, so an all-negative signal gives 0; two-channel files also give 0 here.
    if (fmtChannels != 1 || pOnRightData == nullptr)
        return 0;
    short m = 0;
    for (uint32_t i = 0; i < nbDataInMem; i++)
        if (pOnRightData[i] > m)
            m = pOnRightData[i];
    return m;
}

void CWaveFile::GetMax(short *MaxRight, short *MaxLeft)
{
    // Requiring nbDataInMem above 0 guards the read of element 0. Without samples the outputs keep
    // whatever the caller put there.
    if (fmtChannels != 2 || pOnLeftData == nullptr || nbDataInMem == 0)
        return;
    // Unlike the one-channel form, this starts from the first sample, so all-negative channels
    // give negative maxima.
    short r = pOnRightData[0], l = pOnLeftData[0];
    for (uint32_t i = 1; i < nbDataInMem; i++) {
        if (pOnRightData[i] > r)
            r = pOnRightData[i];
        if (pOnLeftData[i] > l)
            l = pOnLeftData[i];
    }
    *MaxRight = r;
    *MaxLeft = l;
}

short CWaveFile::GetMin()
{
    return 0;
}

const char *CWaveFile::GetFileName() const
{
    return FileName;
}

const char *CWaveFile::GetFilePath() const
{
    return FilePath;
}

void CWaveFile::AfficheHeader()
{
    // Directory and name are printed side by side, with no separator and no ".wav": "out/" and "a"
    // show as out/a.
    printf("--->Fichier : %s%s\n", FilePath, FileName);
    printf("Taille du riff chunck : %u\n", static_cast<unsigned>(riffChunkSize));
    printf("Taille du fmt chunck : %u\n", static_cast<unsigned>(fmtChunkSize));
    printf("Format : %u\n", static_cast<unsigned>(fmtFormat));
    printf("Nombre de voie : %u\n", static_cast<unsigned>(fmtChannels));
    printf("Frequence d'echantillonage : %u\n", static_cast<unsigned>(fmtSamplesPerSec));
    printf("Estimation buffer : %u\n", static_cast<unsigned>(fmtAvgBytesPerSec));
    printf("Type : %u\n", static_cast<unsigned>(fmtBlockAlign));
    printf("Nombre de bits par echantillon : %u\n", static_cast<unsigned>(fmtBitsPerSample));
    printf("Taille du data chunck : %u\n", static_cast<unsigned>(dataChunckSize));
    printf("Nombre de points par voie : %u\n", static_cast<unsigned>(nbData));
    printf("\n");
}

void CWaveFile::AfficheSignal()
{
    if (pOnRightData == nullptr)
        return;
    const bool two = fmtChannels == 2 && pOnLeftData != nullptr;
    // Lines are numbered from 1, so sample k - 1 is printed as line k.
    for (uint32_t k = 1; k <= nbDataInMem; k++) {
        if (two)
            printf("Ligne %u : %d --- %d\n", static_cast<unsigned>(k), pOnRightData[k - 1],
                   pOnLeftData[k - 1]);
        else
            printf("Ligne %u : %d\n", static_cast<unsigned>(k), pOnRightData[k - 1]);
    }
}

StatusIO CWaveFile::Write8BitSample(unsigned char v)
{
    return put_bytes(pOnFile, &v, 1) ? IO_SUCCESS : IO_ERROR_FILE;
}

StatusIO CWaveFile::Write16BitSample(short v)
{
    return put_u16(pOnFile, static_cast<uint16_t>(v)) ? IO_SUCCESS : IO_ERROR_FILE;
}
