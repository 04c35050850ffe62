#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

// In a child process, from when an event loop next runs (a message box's own, too): each
// message box that shows is written to standard error as "message box: TITLE|TEXT" and
// accepted, as a user reads and dismisses it.
inline void AnswerMessageBoxes()
{
    auto* answerer = new QTimer(qApp);
    QObject::connect(answerer, &QTimer::timeout, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                std::fprintf(stderr, "message box: %s|%s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
                std::fflush(stderr);
                box->accept();
            }
    });
    answerer->start(10);
}
