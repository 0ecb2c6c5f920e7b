/*
 * A modal dialog for choosing the lesson collection. It lists the collections already found, lets
 * the user browse for another folder, use the demo course or quit. Every way out goes through
 * finish(), which records an Answer and then accepts or rejects the dialog. A list click and a
 * valid browsed folder both pass through choose(), which stores the folder. A browsed folder that
 * holds no collection shows a red message and leaves the dialog open. The folder-asking function
 * lives in one static holder shared by every dialog of the run, so a replacement set through
 * setFolderAsker stays in force for all later dialogs.
 */
#include "app/chooser.h"

#include "app/collection.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

// The holder is a function-local static, so the default asker is built on first use and
// setFolderAsker overwrites this same object.
CollectionChooser::FolderAsker &folderAsker()
{
    static CollectionChooser::FolderAsker asker = [](QWidget *parent, const QString &start) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("选择课件所在的文件夹"), start);
    };
    return asker;
}

} // namespace

void CollectionChooser::setFolderAsker(FolderAsker asker)
{
    folderAsker() = std::move(asker);
}

CollectionChooser::CollectionChooser(const QStringList &candidates, const QString &gone, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("collectionChooser"));
    setWindowTitle(QStringLiteral("选择课件位置"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    QString text;
    // A remembered folder that is gone adds its own paragraph in front of the general request;
    // with an empty `gone` only the request is shown.
    if (!gone.isEmpty())
        text = QStringLiteral("上次使用的课件位置“%1”现在找不到了（U盘或移动硬盘没有插上吗？）。\n\n")
                   .arg(QDir::toNativeSeparators(gone));
    text += QStringLiteral("请告诉程序课件在哪里：选择从原来的电脑复制过来的、包含“Program Files”的文件夹，"
                           "或者插入的Windows硬盘、U盘。");
    auto *intro = new QLabel(text, this);
    intro->setObjectName(QStringLiteral("explanation"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("candidates"));
    m_list->setAccessibleName(QStringLiteral("找到的课件位置"));
    for (const QString &folder : candidates) {
        auto *item = new QListWidgetItem(QDir::toNativeSeparators(folder), m_list);
        // The item shows the path with native separators but keeps the path as given under
        // Qt::UserRole, and choose() receives the stored path, not the displayed text.
        item->setData(Qt::UserRole, folder);
    }
    auto *found = new QLabel(QStringLiteral("找到了这些课件位置，单击一个即可使用："), this);
    found->setBuddy(m_list);
    layout->addWidget(found);
    layout->addWidget(m_list);
    // With no candidates, both the heading and the list are hidden, leaving only the explanation
    // and the buttons.
    found->setVisible(!candidates.isEmpty());
    m_list->setVisible(!candidates.isEmpty());
    // A single click chooses at once; itemActivated below also covers the keyboard and
    // double-click, and both routes end in choose().
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { choose(item->data(Qt::UserRole).toString()); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { choose(item->data(Qt::UserRole).toString()); });

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_problem->hide();
    layout->addWidget(m_problem);

    auto *buttons = new QDialogButtonBox(this);
    auto *pick = buttons->addButton(QStringLiteral("选择文件夹…"), QDialogButtonBox::ActionRole);
    pick->setObjectName(QStringLiteral("pickFolder"));
    auto *demo = buttons->addButton(QStringLiteral("使用演示课件"), QDialogButtonBox::AcceptRole);
    demo->setObjectName(QStringLiteral("useDemo"));
    // The demo button is disabled when demoCollection() finds no demo folder.
    demo->setEnabled(!demoCollection().isEmpty());
    auto *quit = buttons->addButton(QStringLiteral("退出"), QDialogButtonBox::RejectRole);
    quit->setObjectName(QStringLiteral("quit"));
    layout->addWidget(buttons);
    connect(pick, &QPushButton::clicked, this, &CollectionChooser::pickFolder);
    connect(demo, &QPushButton::clicked, this, [this] { finish(Answer::Demo); });
    connect(quit, &QPushButton::clicked, this, [this] { finish(Answer::Quit); });
    // Closed in any other way (Esc, the close box), the program is left, as with 退出.
    connect(this, &QDialog::rejected, this, [this] {
        // Only a close that bypassed finish() leaves the answer at None. finish() sets Quit before
        // reject(), so this handler changes nothing in that case.
        if (m_answer == Answer::None)
            m_answer = Answer::Quit;
    });
    setMinimumWidth(560);
}

QString CollectionChooser::problem() const
{
    // While the label is hidden the result is empty, so text left over from an earlier failed pick
    // is not reported once choose() has hidden it.
    return m_problem->isHidden() ? QString() : m_problem->text();
}

void CollectionChooser::pickFolder()
{
    // The asker starts in the home folder; an empty result means the user cancelled, and the
    // dialog stays open unchanged.
    const QString picked = folderAsker()(this, QDir::homePath());
    if (picked.isEmpty())
        return;
    // collectionRootFor climbs upward, so picking "Program Files" or a folder inside it still
    // yields the folder that contains "Program Files".
    const QString root = collectionRootFor(picked);
    if (root.isEmpty()) {
        m_problem->setText(QStringLiteral("“%1”里没有找到课件。程序要找的是这样一个文件夹：它里面有"
                                          " Program Files\\ruzero11\\kejian\\ke01.swf，或者有"
                                          " Program Files\\Microsoft Office\\Office\\Startup\\sx11\\qs。"
                                          "请选择包含“Program Files”的那个文件夹。")
                               .arg(QDir::toNativeSeparators(picked)));
        m_problem->show();
        return;
    }
    choose(root);
}

void CollectionChooser::choose(const QString &folder)
{
    // The label is hidden so that problem() reports nothing once a valid folder has been chosen.
    m_problem->hide();
    m_folder = folder;
    finish(Answer::Folder);
}

void CollectionChooser::finish(Answer answer)
{
    // The answer is stored before accept() or reject(), because the rejected-signal handler reads
    // it to tell a Quit button press from a plain close.
    m_answer = answer;
    if (answer == Answer::Quit)
        reject();
    else
        accept();
}

} // namespace app
