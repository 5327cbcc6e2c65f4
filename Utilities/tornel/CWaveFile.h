// PCM sound files in the RIFF/WAVE layout with the fixed 44-byte header:
// one object per file on disk, named by a directory and a base name (the
// file is <directory>/<name>.wav). Every number of the file is
// little-endian and is written and read byte by byte, so files are the same
// on any host. A file written is whole under its name or absent: it is
// written beside it under a private name and put in place by CloseFile
// (result_file.h). Only the two display members and a failed CloseFile of
// a written file (" pb to write <path>") print.
#ifndef TORNEL_CWAVEFILE_H
#define TORNEL_CWAVEFILE_H

#include <cstdint>
#include <cstdio>

#include "result_file.h"

enum StatusIO {
    IO_SUCCESS = 0,          // the operation was done
    IO_ERROR_FILE = 1,       // opening, reading, writing or closing failed
    IO_INVALID_CALL = 2,     // not allowed in this state, or nothing to do it with
    IO_ERROR_MEM = 3,        // a sample buffer could not be allocated
    IO_INVALID_FILE_NAME = 4 // a name that cannot name the file
};

enum OpenFileMode {
    READ = 0,  // open for binary reading
    WRITE = 1, // open for binary writing
    CLOSED = 2 // no file open
};

// Bytes of the header before the samples.
enum { WAVE_HEADER_BYTES = 44 };
// Width of the name and directory fields: at most 255 characters each.
enum { WAVE_NAME_WIDTH = 256 };

class CWaveFile {
public:
    // Every size 0, no stream, CLOSED, both names empty, no buffers.
    CWaveFile();
    // Closes a stream still open (unchecked; a file being written is
    // removed, and the name keeps what it held) and frees the sample
    // buffers.
    ~CWaveFile();
    CWaveFile(const CWaveFile &) = delete;
    CWaveFile &operator=(const CWaveFile &) = delete;

    // Opens <FilePath>/<FileName>.wav: READ as a regular file only; WRITE
    // as a new private file beside that name (refused when the name is a
    // symbolic link or anything but a regular file), which CloseFile puts
    // in place. IO_INVALID_CALL when already open or for CLOSED;
    // IO_ERROR_FILE (still CLOSED) when the open fails.
    StatusIO OpenFile(OpenFileMode mode);

    // READ only: the 44 header bytes into the fields (tags not compared),
    // then nbData = data size * 8 / (channels * bits). IO_ERROR_FILE on a
    // short read, 0 channels or bits, or a count beyond 32 bits.
    StatusIO ReadHeader();

    // READ only: nbData samples per channel into new zero-filled buffers
    // (freeing those of an earlier call); 8-bit samples are stored 0..255.
    // Checked before anything is allocated: IO_INVALID_CALL for a channel
    // count other than 1 or 2 or a width other than 8 and 16 (samples of
    // other widths are not read), IO_ERROR_FILE when the rest of the file
    // is shorter than the samples or its size is not known. IO_ERROR_FILE
    // too when a read comes up short; IO_ERROR_MEM when allocation fails.
    StatusIO ReadSignal();

    // WRITE only: the 44 header bytes from the fields as they stand.
    StatusIO WriteHeader();

    // One sample, truncated toward zero to 16 bits and saturated: 32767 and
    // above write 32767, -32768 and below write -32768, NaN writes 0. An
    // 8-bit file gets the low byte; other widths write nothing (IO_SUCCESS).
    // IO_INVALID_CALL when CLOSED or nbData is 0.
    StatusIO WriteSample(double dSample);

    // Checks the stream's error flag, flushes and closes it; a file written
    // is then renamed into place (" pb to write <path>" and the private file
    // removed when any of it failed, the name keeping what it held). The
    // stream is released and the object CLOSED in every case;
    // IO_ERROR_FILE when any of it failed, IO_INVALID_CALL when already
    // CLOSED.
    StatusIO CloseFile();

    // Store a name of at most 255 characters and return 0; -1, the field
    // unchanged, for a longer one.
    int SetFileName(const char *szFileName);
    int SetFilePath(const char *szFilePath);

    void SetriffChunkSize(uint32_t v);
    void SetfmtChunkSize(uint32_t v);
    void SetfmtFormat(uint16_t v);
    void SetfmtChannels(uint16_t v);
    void SetfmtSamplesPerSec(uint32_t v);
    void SetfmtAvgBytesPerSec(uint32_t v);
    void SetfmtBlockAlign(uint16_t v);
    void SetfmtBitsPerSample(uint16_t v);
    void SetdataChunckSize(uint32_t v);
    void SetnbData(uint32_t v);

    // Fills the header fields for nData samples per channel of integer PCM.
    // -1, no field changed, for nData 0, a channel count of 0 or above 2,
    // a width other than 8 and 16, or sizes that do not fit the 32-bit
    // fields; else 0.
    int SetUpHeader(uint32_t nData, uint16_t nbChannel, uint32_t sampleRate,
                    uint16_t bitsPerSample);

    // One channel: the largest sample read, starting from 0; else 0.
    short GetMax();
    // Two channels: the largest sample of each, written through the
    // pointers; nothing written otherwise or without samples.
    void GetMax(short *MaxRight, short *MaxLeft);
    // Always 0.
    short GetMin();

    const char *GetFileName() const;
    const char *GetFilePath() const;

    // The header fields on standard output, one labelled line each.
    void AfficheHeader();
    // One line per sample frame read: "Ligne k : v" (" --- w" for two
    // channels).
    void AfficheSignal();

protected:
    // One byte, or one 16-bit value little-endian, in a single write.
    StatusIO Write8BitSample(unsigned char v);
    StatusIO Write16BitSample(short v);

    char FileName[WAVE_NAME_WIDTH];
    char FilePath[WAVE_NAME_WIDTH];
    FILE *pOnFile;
    OpenFileMode OpenMode;
    uint32_t riffChunkSize;
    uint32_t fmtChunkSize;
    uint16_t fmtFormat;
    uint16_t fmtChannels;
    uint32_t fmtSamplesPerSec;
    uint32_t fmtAvgBytesPerSec;
    uint16_t fmtBlockAlign;
    uint16_t fmtBitsPerSample;
    uint32_t dataChunckSize;
    uint32_t nbData;          // samples per channel
    int16_t *pOnRightData;    // first (or only) channel, from ReadSignal
    int16_t *pOnLeftData;     // second channel, from ReadSignal
    uint32_t nbDataInMem;     // samples per channel held in the buffers

private:
    void FreeSignal();

    result_file Written; // the file being written, until CloseFile
};

#endif
