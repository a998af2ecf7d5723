// One Sampex per user: the first start holds a lock file and listens on a local socket; a
// second start finds the lock taken, asks the first one through the socket to come forward and
// ends. Both live in $XDG_RUNTIME_DIR (the user's own folder), else in the temporary folder
// with the user id in their names.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class CSingleInstance : public QObject {
    Q_OBJECT

public:
    CSingleInstance();
    ~CSingleInstance() override;

    // True when this is the only instance: it then listens for later starts. False when another
    // instance runs; that one has been asked to come forward.
    bool Create();

    // Where the lock and the socket are made; the application's own by default.
    static QString DefaultFolder();
    void SetFolder(const QString& strFolder) { m_strFolder = strFolder; }

signals:
    // A later start asked this instance to show its window.
    void Activate();

private:
    void OnConnection();
    QString LockPath() const;
    QString SocketPath() const;

    QString m_strFolder;
    std::unique_ptr<QLockFile> m_pLock;
    QLocalServer m_server;
};
