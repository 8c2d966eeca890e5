#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ui/wnd/MessageEvent.h"
#include "ui/wnd/SubclassWnd.h"
#include "ui/wnd/Wnd.h"

// Who saw which message, in order: "hook:1124", "sub A:1124", "window:1124".
struct MessageLog {
    QStringList entries;
    void add(const QString& who, Ux::UINT message) {
        entries << QStringLiteral("%1:%2").arg(who).arg(message);
    }
    // Who saw message, in order.
    QStringList of(Ux::UINT message) const {
        QStringList who;
        for (const QString& entry : entries) {
            const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
            if (entry.mid(colon + 1) == QString::number(message))
                who << entry.left(colon);
        }
        return who;
    }
};

// An application-wide filter, as the skin manager's hook is one.
class LoggingHook : public QObject {
public:
    explicit LoggingHook(MessageLog& log) : m_log(log) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~LoggingHook() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (const auto* message = Ux::MessageEvent::From(event))
            m_log.add(QStringLiteral("hook"), message->message);
        return false;
    }

private:
    MessageLog& m_log;
};

// A subclasser that notes each message and passes it on, answering what the rest answered
// plus its own increment, so a result shows which links it passed.
class LoggingSubclass : public Ux::CSubclassWnd {
public:
    LoggingSubclass(MessageLog& log, QString name, Ux::LRESULT increment = 0)
        : m_log(log), m_name(std::move(name)), m_increment(increment) {}
    Ux::LRESULT HandleMessage(Ux::UINT message, Ux::WPARAM wParam, Ux::LPARAM lParam) override {
        m_log.add(m_name, message);
        return Ux::CSubclassWnd::HandleMessage(message, wParam, lParam) + m_increment;
    }

private:
    MessageLog& m_log;
    QString m_name;
    Ux::LRESULT m_increment;
};

// A toolkit window whose table handles the test's messages.
class LoggingWindow : public QWidget, public Ux::CWnd {
public:
    static constexpr Ux::UINT kPing = Ux::WM_USER + 100;
    static constexpr Ux::UINT kOther = Ux::WM_USER + 101;

    explicit LoggingWindow(MessageLog& log) : CWnd(this), m_log(log) { SetExists(true); }

    Ux::LRESULT OnPing(Ux::WPARAM wParam, Ux::LPARAM) {
        m_log.add(QStringLiteral("window"), kPing);
        return static_cast<Ux::LRESULT>(wParam) * 10;
    }
    void OnTimer(Ux::UINT_PTR id) override { timers.push_back(id); }

    std::vector<Ux::UINT_PTR> timers;
    using CWnd::DefWindowProc;

protected:
    const Ux::WndMessageMap* GetMessageMap() const override {
        static const Ux::WndMessageMap map(CWnd::GetMessageMap(),
                                           {Ux::OnMessage(kPing, &LoggingWindow::OnPing)});
        return &map;
    }
    Ux::LRESULT DefWindowProc(Ux::UINT message, Ux::WPARAM wParam, Ux::LPARAM lParam) override {
        m_log.add(QStringLiteral("default"), message);
        return CWnd::DefWindowProc(message, wParam, lParam);
    }

private:
    MessageLog& m_log;
};
