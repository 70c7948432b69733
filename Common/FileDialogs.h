#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

/// Open dialogs that start in the folder used last ("LastOpenDir") and remember the new one.
QString getOpenFileNameWithLastDir(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter, QString* selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
QStringList getOpenFileNamesWithLastDir(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& filter, QString* selectedFilter = nullptr,
                                        QFileDialog::Options options = QFileDialog::Options(),
                                        bool multipleFiles = true);
/// A save dialog that starts in the folder used last ("LastSaveDir"), cleans the suggested
/// name of ":", "\" and "/", and appends the chosen filter's suffix when the name lacks it.
QString getSaveFileNameWithLastDir(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& fileName, const QString& filter,
                                   QString* selectedFilter = nullptr,
                                   QFileDialog::Options options = QFileDialog::Options());
/// The folder a save dialog of getSaveFileNameWithLastDir used last, or the fallback when none
/// is remembered yet.
QString lastSaveDirOr(const QString& fallback);
/// "png" of "PNG File (*.png)"; empty when the filter names no suffix.
QString suffixFromFilter(const QString& filter);
