// The text-mode stream layer: CR LF both ways, LF-only files, offsets,
// long lines in pieces, appending after the end of file.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/text_stream.h"
#include "support/test_support.h"

namespace {

struct TextStreamTest : ::testing::Test {
    TempDir dir;
    StreamSet streams;
    std::string name = dir.file("f.txt");
};

TEST_F(TextStreamTest, NewlineIsCrLfInTheFileAndOneCharacterInTheProgram) {
    TextStream* f = streams.open(name.c_str(), "w+");
    ASSERT_NE(f, nullptr);
    f->puts("ab\n");
    f->putc('c');
    f->putc('\n');
    f->printf("%d%s\n", 12, "x");
    EXPECT_EQ(f->tell(), 12);  // byte offsets: every newline counts 2
    f->flush();
    EXPECT_EQ(read_file(name), "ab\r\nc\r\n12x\r\n");

    f->rewind();
    char buf[512];
    ASSERT_TRUE(f->gets(buf, sizeof buf));
    EXPECT_STREQ(buf, "ab\n");
    EXPECT_EQ(f->tell(), 4);
    EXPECT_EQ(f->getc(), 'c');
    EXPECT_EQ(f->getc(), '\n');
    ASSERT_TRUE(f->gets(buf, sizeof buf));
    EXPECT_STREQ(buf, "12x\n");
    EXPECT_FALSE(f->gets(buf, sizeof buf));
    EXPECT_STREQ(buf, "12x\n") << "a read at the end of file leaves the buffer alone";
    EXPECT_EQ(f->getc(), EOF);
}

TEST_F(TextStreamTest, LfAloneReadsAsNewlineAndLoneCrStays) {
    write_file(name, "one\ntwo\r\nthree\rx");
    TextStream* f = streams.open(name.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[512];
    std::vector<std::string> lines;
    std::vector<long> offsets;
    while (f->gets(buf, sizeof buf)) {
        lines.push_back(buf);
        offsets.push_back(f->tell());
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n", "three\rx"}));
    EXPECT_EQ(offsets, (std::vector<long>{4, 9, 16}));
}

TEST_F(TextStreamTest, LongLineComesInPiecesOfLimitMinusOne) {
    write_file(name, std::string(1200, 'a') + "\r\n");
    TextStream* f = streams.open(name.c_str(), "r");
    char buf[512];
    std::vector<size_t> pieces;
    while (f->gets(buf, 512)) pieces.push_back(std::string(buf).size());
    EXPECT_EQ(pieces, (std::vector<size_t>{511, 511, 179}));  // the last piece holds the newline
}

TEST_F(TextStreamTest, WritesDirectlyAfterAReadThatReachedTheEnd) {
    write_file(name, "head\r\nbody");
    TextStream* f = streams.open(name.c_str(), "r+");
    char buf[512];
    while (f->gets(buf, sizeof buf)) {
    }
    f->puts("+more\n");
    f->flush();
    EXPECT_EQ(read_file(name), "head\r\nbody+more\r\n");
    EXPECT_EQ(f->tell(), 17);
}

TEST_F(TextStreamTest, BlocksOfBytesGoInAsTheyStandBetweenBufferedWrites) {
    write_file(name, "head\r\nbody\r\n" + std::string(200000, 'z'));
    TextStream* f = streams.open(name.c_str(), "r+");
    char buf[512];
    ASSERT_TRUE(f->gets(buf, sizeof buf));
    // Output after input, small and large blocks, and buffered text between.
    std::string big(100000, 'b');
    big += "\n";  // no newline is translated in a block
    // A block of half the buffer or more, with room for it after what is
    // buffered, goes after that too.
    const std::string half(40000, 'h');
    f->write("12", 2);
    f->puts("x\n");
    f->write(big.data(), big.size());
    f->putc('y');
    EXPECT_EQ(f->tell(), 6 + 2 + 3 + 100001 + 1);
    f->write(half.data(), half.size());
    f->putc('w');
    f->write(big.data(), big.size());
    ASSERT_TRUE(f->end_here());
    EXPECT_EQ(read_file(name), "head\r\n12x\r\n" + big + "y" + half + "w" + big);
    f->rewind();
    ASSERT_TRUE(f->gets(buf, sizeof buf));
    EXPECT_STREQ(buf, "head\n");
    EXPECT_FALSE(f->failed());
}

// Pieces that the caller holds while the buffer would hold them reach the
// file at the same moments as pieces written through the buffer.
TEST_F(TextStreamTest, PiecesHeldByTheCallerGoOutAsThroughTheBuffer) {
    const std::string other = dir.file("g.txt");
    TextStream* through = streams.open(name.c_str(), "w");
    TextStream* held = streams.open(other.c_str(), "w");
    ASSERT_NE(through, nullptr);
    ASSERT_NE(held, nullptr);
    std::string holding, all;
    char next = 'a';
    // Small pieces that fill the buffer, pieces of half of it and more, with
    // and without room for them, and one larger than the buffer.
    for (size_t n : {10, 30000, 30000, 10000, 40000, 5, 32768, 32767, 65536, 70000, 1, 0, 20000}) {
        const std::string piece(n, next++);
        through->write(piece.data(), piece.size());
        holding += piece;
        const size_t from = held->write_held(holding.data(), holding.size() - n, n);
        holding.erase(0, from);
        all += piece;
        EXPECT_EQ(read_file(other), read_file(name)) << n;
    }
    held->write(holding.data(), holding.size());
    ASSERT_TRUE(through->flush());
    ASSERT_TRUE(held->flush());
    EXPECT_EQ(read_file(name), all);
    EXPECT_EQ(read_file(other), all);
}

TEST_F(TextStreamTest, ReadsGiveTheirLengthAsStrings) {
    write_file(name, std::string("ab\r\nc\0d\r\n", 9) + std::string(600, 'e') + "\r\nz");
    TextStream* f = streams.open(name.c_str(), "r");
    char buf[512];
    size_t length = 99;
    std::vector<size_t> lengths;
    while (f->gets(buf, sizeof buf, &length)) {
        EXPECT_EQ(length, std::strlen(buf));
        lengths.push_back(length);
    }
    EXPECT_EQ(lengths, (std::vector<size_t>{3, 1, 511, 90, 1}));
}

TEST_F(TextStreamTest, ANulAnywhereInALineEndsItsString) {
    // Lines of every length up to a few blocks of sixteen bytes, with a NUL
    // at every place or none.
    std::string bytes;
    std::vector<size_t> expected;
    for (size_t n = 1; n <= 70; ++n) {
        for (size_t nul = 0; nul <= n; ++nul) {
            std::string line(n, 'x');
            if (nul < n) line[nul] = '\0';
            bytes += line + "\r\n";
            expected.push_back(nul < n ? nul : n + 1);
        }
    }
    write_file(name, bytes);
    TextStream* f = streams.open(name.c_str(), "r");
    char buf[512];
    size_t length = 0;
    std::vector<size_t> lengths;
    while (f->gets(buf, sizeof buf, &length)) lengths.push_back(length);
    EXPECT_EQ(lengths, expected);
}

TEST_F(TextStreamTest, NulsAndLineEndsFarIntoALargeFileReadAsNearItsStart) {
    // Lines of 33 bytes and CR LF, over two read buffers, with one NUL (or
    // none) at a place near the start, around page and buffer edges, or in
    // the last line; the first line is longer by `shift`, so that the line
    // ends fall across those edges too: with the last shift a CR stands at
    // the buffer's last byte and its LF comes with the next read.  Each
    // read must give what the bytes themselves say.
    const size_t buffer = TextStream::BUFFER_SIZE;
    const std::vector<size_t> nul_places = {
        0, 5, 4095, 4096, 4097, 8191, 12290, buffer - 2, buffer - 1, buffer, buffer + 4097, 2 * buffer + 900, SIZE_MAX};
    for (size_t shift : {size_t(0), size_t(1), (buffer - 1 - 33) % 35}) {
        for (size_t nul_at : nul_places) {
            std::string bytes(33 + shift, 'a');
            bytes += "\r\n";
            while (bytes.size() < 2 * buffer + 1000) bytes += std::string(33, 'b') + "\r\n";
            if (nul_at < bytes.size()) bytes[nul_at] = '\0';
            write_file(name, bytes);
            TextStream* f = streams.open(name.c_str(), "r");
            ASSERT_NE(f, nullptr);
            char buf[512];
            size_t length = 0, at = 0;
            bool nul_passed = false;
            while (f->gets(buf, sizeof buf, &length)) {
                size_t lf = bytes.find('\n', at);
                std::string line = bytes.substr(at, lf - at + 1);
                at = lf + 1;
                bool nul = line.find('\0') != std::string::npos;
                nul_passed = nul_passed || nul;
                // A line that holds a NUL ends at it, and so keeps its CR.
                if (!nul && line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
                    line.replace(line.size() - 2, 2, "\n");
                ASSERT_EQ(std::string(buf, line.size()), line) << "shift " << shift << ", NUL at " << nul_at << ", line at " << at;
                ASSERT_EQ(length, std::strlen(line.c_str())) << "shift " << shift << ", NUL at " << nul_at;
                ASSERT_EQ(f->saw_nul(), nul_passed) << "shift " << shift << ", NUL at " << nul_at << ", line at " << at;
            }
            EXPECT_EQ(at, bytes.size());
            streams.close(f);
        }
    }
}

TEST_F(TextStreamTest, ModesAndFailures) {
    EXPECT_EQ(streams.open(dir.file("missing").c_str(), "r"), nullptr);
    EXPECT_EQ(streams.open(dir.file("missing").c_str(), "r+"), nullptr);
    EXPECT_EQ(streams.open(name.c_str(), "rw"), nullptr) << "unknown mode";
    EXPECT_EQ(streams.open("", "w"), nullptr);

    write_file(name, "old\r\n");
    TextStream* a = streams.open(name.c_str(), "a");
    a->puts("new\n");
    TextStream* w = streams.open(dir.file("other").c_str(), "w");
    w->puts("x");
    streams.flush_all();
    EXPECT_EQ(read_file(name), "old\r\nnew\r\n");
    EXPECT_EQ(read_file(dir.file("other")), "x");
    streams.close(a);
    EXPECT_EQ(a, nullptr);
    streams.close_all();
    EXPECT_FALSE(streams.is_open(w));
}

}  // namespace
