#include "ui/dialog/DataExchange.h"

#include "ui/dialog/DialogEx.h"

namespace Ux {

void DDX_Control(CDataExchange* pDX, int id, QWidget& control) {
    if (pDX && pDX->m_pDlgWnd)
        pDX->m_pDlgWnd->BindControl(id, control);
}

}  // namespace Ux
