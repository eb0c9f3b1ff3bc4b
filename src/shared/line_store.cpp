/*
 * Moves document bytes between a caller's buffer and the store, which is an XMS block or a
 * conventional DOS block as store_in_conventional selects. xms_detect must succeed before the
 * other XMS calls, because it finds the driver entry they go through. The DOS allocators work
 * without it.
 */
#include "src/shared/line_store.h"

#include "pc/pc.h"

LineStore line_store;

namespace {
// The move records of the two transfers, in the data segment where the driver can read them.
struct MoveRecords {
    // Far pointers, 0 until the first move in that direction allocates the record.
    uint32_t put_record = 0;
    uint32_t get_record = 0;
};
MoveRecords move_records;

void write32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void write16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

uint16_t xms_call(pc::Regs& r) {
    pc::far_call(line_store.xms_entry, r);
    return r.ax;
}

// One XMS move: length, source handle and offset, destination handle and offset.
int16_t xms_move(uint32_t& record, uint32_t length, uint16_t src_handle, uint32_t src_offset,
                 uint16_t dst_handle, uint32_t dst_offset) {
    // The fields take 4 + 2 + 4 + 2 + 4 = 16 bytes, packed without gaps as the driver expects.
    if (record == 0) record = pc::data_alloc(16);
    uint8_t* m = pc::far_ptr(record);
    write32(m, length);
    write16(m + 4, src_handle);
    write32(m + 6, src_offset);
    write16(m + 10, dst_handle);
    write32(m + 12, dst_offset);
    pc::Regs r{};
    r.ah = 0x0B;
    r.ds = pc::far_seg(record);
    r.si = pc::far_off(record);
    return int16_t(xms_call(r));
}

// Huge blocks come from DOS in whole paragraphs.
uint32_t huge_alloc(uint32_t bytes) {
    if (bytes == 0) return 0;
    // Rounds up, so 100 bytes take 7 paragraphs. The count must fit in BX.
    uint32_t paragraphs = (bytes + 15) / 16;
    if (paragraphs > 0xFFFF) return 0;
    pc::Regs r{};
    r.ah = 0x48;
    r.bx = uint16_t(paragraphs);
    pc::int86(0x21, r);
    if (r.carry) return 0;
    return pc::make_far(r.ax, 0);
}
}  // namespace

int16_t xms_detect() {
    pc::Regs r{};
    r.ax = 0x4300;
    pc::int86(0x2F, r);
    if ((r.al & 0x80) == 0) {
        pc::con_printf("Can't find XMS driver(HIMEM.SYS).\n");
        return 0;
    }
    r = pc::Regs{};
    r.ax = 0x4310;
    pc::int86(0x2F, r);
    line_store.xms_entry = pc::make_far(r.es, r.bx);
    // The version is in BCD: 0x0351 splits into 3, 5 and 1 and prints as 3.51.
    unsigned major = xms_version() >> 8;
    unsigned minor_high = (xms_version() >> 4) & 0xF;
    unsigned minor_low = xms_version() & 0xF;
    pc::con_printf("XMS Ver %1x.%1x%1x found.\n", major, minor_high, minor_low);
    return -1;
}

uint16_t xms_version() {
    pc::Regs r{};
    r.ah = 0x00;
    return xms_call(r);
}

// Returns -1 on success and 0 on failure, which leaves handle untouched.
int16_t xms_alloc(uint16_t kb, uint16_t& handle) {
    pc::Regs r{};
    r.ah = 0x09;
    r.dx = kb;
    if (xms_call(r) != 1) return 0;
    handle = r.dx;
    return -1;
}

void xms_free(uint16_t handle) {
    pc::Regs r{};
    r.ah = 0x0A;
    r.dx = handle;
    xms_call(r);
}

// Halves the range between a size that could be had and one that could not, freeing each trial
// block. With 64 bytes free and a request of 100, it ends at low 64 and high 65.
uint32_t alloc_largest_block(uint32_t request, uint32_t& units) {
    uint32_t low = 0, high = request;
    while (high - low > 1) {
        uint32_t mid = (high + low) / 2;
        if (uint32_t block = huge_alloc(mid)) {
            free_block(block);
            low = mid;
        } else {
            high = mid;
        }
    }
    // Starting from high matters when every trial succeeds: high is then still the request, which
    // has not been tried itself. Otherwise the loop below steps down to a size DOS grants.
    uint32_t size = high;
    uint32_t block = huge_alloc(size);
    while (block == 0 && size > 0) {
        --size;
        block = huge_alloc(size);
    }
    units = block ? size / 80 : 0;
    return block;
}

// DOS takes only the segment, which suffices because huge_alloc returns blocks at offset 0.
void free_block(uint32_t block) {
    pc::Regs r{};
    r.ah = 0x49;
    r.es = pc::far_seg(block);
    pc::int86(0x21, r);
}

// Handle 0 tells the driver that the offset is a far pointer into conventional memory. XMS moves
// need an even length.
int16_t line_store_put(uint16_t handle, const uint8_t* src, uint32_t length, uint32_t offset) {
    if (!line_store.store_in_conventional) {
        return xms_move(move_records.put_record, length, 0, pc::far_of(src), handle, offset);
    }
    uint32_t base = pc::far_linear(line_store.editor_block) + offset;
    for (uint32_t i = 0; i < length; ++i) *pc::linear_ptr(base + i) = src[i];
    return 1;
}

int16_t line_store_get(uint16_t handle, uint8_t* dst, uint32_t length, uint32_t offset) {
    if (!line_store.store_in_conventional) {
        return xms_move(move_records.get_record, length, handle, offset, 0, pc::far_of(dst));
    }
    uint32_t base = pc::far_linear(line_store.editor_block) + offset;
    for (uint32_t i = 0; i < length; ++i) dst[i] = *pc::linear_ptr(base + i);
    // Matches the driver's success value, so callers can test both stores alike.
    return 1;
}

// Frees no memory. Clearing the records makes the next moves allocate new ones.
void line_store_reset() {
    line_store = LineStore{};
    move_records = MoveRecords{};
}
