// The document's 80-byte lines in one XMS block or one large conventional block, and the memory
// plan's allocators.
#pragma once
#include <cstdint>

constexpr uint16_t XMS_EDITOR_KB = 1024;
constexpr int16_t XMS_DOCUMENT_LINES = 13100;
constexpr uint32_t CONV_EDITOR_BYTES = 122880;
constexpr uint32_t CONV_EDITOR_BYTES_AFTER_XMS = 122800;
constexpr uint32_t BANK_BYTES_WITH_XMS = 204800;
constexpr uint32_t BANK_BYTES_WITH_CONV = 122800;

struct LineStore {
    int16_t store_in_conventional = 0;
    uint32_t xms_entry = 0;
    uint16_t xms_handle = 0;
    uint32_t editor_block = 0;   // far pointer
    int16_t document_lines = 0;
};
extern LineStore line_store;

void line_store_reset();  // initial values (a fresh program start)

int16_t xms_detect();
uint16_t xms_version();
int16_t xms_alloc(uint16_t kb, uint16_t& handle);
void xms_free(uint16_t handle);

// A block of at most request bytes, as large as can be had; far pointer 0 when none.
uint32_t alloc_largest_block(uint32_t request, uint32_t& units);
void free_block(uint32_t block);

// Copy length bytes between a buffer in conventional memory and the store at a byte offset.
int16_t line_store_put(uint16_t handle, const uint8_t* src, uint32_t length, uint32_t offset);
int16_t line_store_get(uint16_t handle, uint8_t* dst, uint32_t length, uint32_t offset);
