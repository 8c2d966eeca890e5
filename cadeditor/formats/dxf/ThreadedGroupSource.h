#pragma once

#include <memory>

#include "cadeditor/formats/dxf/AsciiGroupSource.h"

namespace cad::dxf {

// Splits a large ASCII drawing into groups on a thread of its own while the caller builds the
// document from the groups split so far: the two halves of reading run on two cores. The
// groups, their lines and the error come out as the wrapped source gives them.
class ThreadedGroupSource : public GroupSource {
public:
    // The wrapped source must outlive this one; it is read on the other thread only.
    explicit ThreadedGroupSource(AsciiGroupSource& source);
    ~ThreadedGroupSource() override;

    bool next(Group& group) override;
    QString error() const override;
    QString where() const override;
    QString endWhere() const override;
    bool stringsAreUtf8() const override;

private:
    struct Shared;
    std::unique_ptr<Shared> m_shared;
};

}  // namespace cad::dxf
