#include <gtest/gtest.h>

#include <QFile>

#include <elf.h>

#include <cstring>
#include <map>
#include <string>

namespace {

struct Section {
    std::uint64_t address = 0;
    std::uint64_t size = 0;
};

// The program file's sections by name, read from its section headers; empty when it is not a
// 64-bit ELF file.
std::map<std::string, Section> sectionsOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    Elf64_Ehdr header;
    if (bytes.size() < qsizetype(sizeof header)) return {};
    std::memcpy(&header, bytes.constData(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return {};
    const auto sectionHeader = [&](unsigned index, Elf64_Shdr& section) {
        const std::uint64_t at = header.e_shoff + std::uint64_t(index) * sizeof section;
        if (at + sizeof section > std::uint64_t(bytes.size())) return false;
        std::memcpy(&section, bytes.constData() + at, sizeof section);
        return true;
    };
    Elf64_Shdr names;
    if (!sectionHeader(header.e_shstrndx, names) || names.sh_offset + names.sh_size > std::uint64_t(bytes.size()))
        return {};
    std::map<std::string, Section> sections;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        if (!sectionHeader(i, section) || section.sh_name >= names.sh_size) return {};
        const char* name = bytes.constData() + names.sh_offset + section.sh_name;
        sections[std::string(name, strnlen(name, names.sh_size - section.sh_name))] = {section.sh_addr,
                                                                                       section.sh_size};
    }
    return sections;
}

}  // namespace

// The functions a start and a resting island run lie together in front of the rest of the
// program's code, so that the rest stays on disk. The order names them; when most of the start
// has been renamed since it was written, it names little that still exists, and this fails:
// tools/order-functions.sh writes it again.
TEST(ProgramFile, HoldsWhatAStartRunsTogetherInFrontOfItsCode)
{
    const std::map<std::string, Section> sections = sectionsOf(QStringLiteral(LUMEVA_PROGRAM));
    ASSERT_TRUE(sections.contains(".text")) << "not a program file: " << LUMEVA_PROGRAM;
    ASSERT_TRUE(sections.contains(".text.first_run")) << "the program was linked without Halvern/app/first-run.ld";
    const Section firstRun = sections.at(".text.first_run");
    EXPECT_LT(firstRun.address, sections.at(".text").address);
    EXPECT_GE(firstRun.size, 256U * 1024) << "the order names little of today's start: run tools/order-functions.sh";
}
