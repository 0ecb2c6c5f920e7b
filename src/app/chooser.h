// The chooser of the lesson collection, shown before the intro window when no collection is
// found (or when the user asks for it): the collections found are listed, another folder can
// be picked, the demo course used, or the program left.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace app {

class CollectionChooser : public QDialog {
    Q_OBJECT
public:
    // `candidates`: collections found; `gone`: a folder remembered from before that holds no
    // collection now (named in the text), or empty.
    CollectionChooser(const QStringList &candidates, const QString &gone, QWidget *parent = nullptr);

    enum class Answer { None, Folder, Demo, Quit };
    Answer answer() const { return m_answer; }
    // The collection chosen, when the answer is Folder.
    QString folder() const { return m_folder; }
    // The message about a folder that holds no collection, or empty.
    QString problem() const;

    // Asks for a folder: returns it, or an empty string when cancelled. The default shows the
    // platform's folder dialog; tests replace it.
    using FolderAsker = std::function<QString(QWidget *parent, const QString &start)>;
    static void setFolderAsker(FolderAsker asker);

private:
    void pickFolder();
    void choose(const QString &folder);
    void finish(Answer answer);

    Answer m_answer = Answer::None;
    QString m_folder;
    QListWidget *m_list = nullptr;
    QLabel *m_problem = nullptr;
};

} // namespace app
