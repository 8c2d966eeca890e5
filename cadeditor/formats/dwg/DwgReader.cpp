/*
 * Turns the bytes of a DWG into a source of DXF groups. open() reads the layout, lets a Decoder
 * fill a GroupBuffer under a budget derived from the file's size, and hands the filled buffer to a
 * DecodedSource, which then gives out its groups one by one. A failure in either stage leaves a
 * message in error and returns null, so a source exists only once decoding has succeeded.
 */
#include "cadeditor/formats/dwg/DwgReader.h"

#include <algorithm>

#include <QFileInfo>

#include "cadeditor/formats/dwg/Decoder.h"
#include "cadeditor/formats/dwg/GroupBuffer.h"
#include "cadeditor/formats/dwg/Layout.h"

namespace cad::dwg {

namespace {

// At most 80 characters: 77 and three dots.
QString fileLabel(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    return name.size() > 80 ? name.left(77) + QStringLiteral("...") : name;
}

class DecodedSource : public dxf::GroupSource {
public:
    explicit DecodedSource(GroupBuffer&& groups) : m_groups(std::move(groups)) {}

    bool next(dxf::Group& group) override {
        if (m_next >= m_groups.size())
            return false;
        m_groups.get(m_next++, group);
        return true;
    }
    // Empty, since decoding has ended before the source exists.
    QString error() const override { return {}; }
    QString where() const override { return QStringLiteral("그룹 %1").arg(m_next); }
    bool stringsAreUtf8() const override { return true; }

private:
    GroupBuffer m_groups;
    size_t m_next = 0;
};

}  // namespace

std::unique_ptr<dxf::GroupSource> DwgReader::open(std::string_view bytes, const QString& fileName,
                                                  QString* error, const Options& options) {
    QString ignored;
    if (!error)
        error = &ignored;
    Layout layout;
    layout.ignoreChecks = options.ignoreChecks;
    QString reason;
    if (!readLayout(bytes, layout, &reason)) {
        *error = QStringLiteral("'%1' 도면을 열 수 없습니다: %2").arg(fileLabel(fileName), reason);
        return nullptr;
    }
    GroupBudget budget{DecodeBudget::groups(bytes.size())};
    GroupBuffer groups(&budget);
    Decoder decoder(layout, groups);
    if (!decoder.run(&reason)) {
        if (!decoder.where().isEmpty())
            reason += QStringLiteral(" (%1)").arg(decoder.where());
        *error = QStringLiteral("'%1' 도면을 열 수 없습니다: %2").arg(fileLabel(fileName), reason);
        return nullptr;
    }
    if (options.cost) {
        const uint64_t expandedBudget = DecodeBudget::expanded(bytes.size());
        // Budget minus the lowest amount left is the peak use; min keeps the unsigned difference
        // from wrapping.
        const uint64_t groupsBudget = DecodeBudget::groups(bytes.size());
        *options.cost = {expandedBudget - layout.expandedLeft, expandedBudget,
                         groupsBudget - std::min(budget.lowest, groupsBudget), groupsBudget};
    }
    if (options.notes && decoder.unreadGeometry() > 0)
        options.notes->push_back(
            QStringLiteral("3D 솔리드·영역·바디 %1개의 형상은 DWG의 데이터 저장 구역에 있어 "
                           "읽지 못했습니다: 화면에 나타나지 않고, DXF로 저장하면 형상 없이 "
                           "저장됩니다")
                .arg(decoder.unreadGeometry()));
    // The budget is a local that dies on return, so the buffer must let go of it before it moves
    // into the source.
    groups.detach();
    return std::make_unique<DecodedSource>(std::move(groups));
}

}  // namespace cad::dwg
