// A directory of documents for the training record's tests, removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <utime.h>

#include "tools/progress/record_reader.h"

// Gives each test its own temporary directory, which write() fills with documents and read() turns
// into a training record through the reader under test. The messages and the count the reader
// returns are kept for the test to check.
class RecordDirectory : public testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/morz-progress-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Writes a file; age_s puts its change time that many seconds back.
    void write(const std::string& name, const std::string& bytes, int age_s = 0) {
        // The unnamed stream closes at the end of this statement, so its bytes are on file before
        // utime sets the older time; a later flush would renew it.
        std::ofstream(path(name), std::ios::binary) << bytes;
        if (age_s) {
            struct utimbuf t {time(nullptr) - age_s, time(nullptr) - age_s};
            utime(path(name).c_str(), &t);
        }
    }
    progress::TrainingRecord read(const progress::Selection& selection = {}, std::string* errors = nullptr) {
        progress::TrainingRecord record;
        char* buffer = nullptr;
        size_t size = 0;
        FILE* err = open_memstream(&buffer, &size);
        skipped = progress::read_training_record({dir}, selection, record, err);
        // Closing the memory stream brings buffer and size up to date, so it must come before the
        // copy.
        std::fclose(err);
        if (errors) *errors = std::string(buffer, size);
        std::free(buffer);
        return record;
    }
    std::string dir;
    int skipped = 0;
};
