#include "agents/AgentWorker.h"

#include <QThread>

AgentWorker::AgentWorker(Scheduler& scheduler, Threading threading, const char* name)
    : scheduler_(scheduler)
    , threading_(threading)
{
    if (threading_ != Threading::worker) return;
    thread_ = new QThread;
    thread_->setObjectName(QString::fromLatin1(name));
    context_ = new QObject;
    context_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_->start(QThread::LowPriority);
}

AgentWorker::~AgentWorker()
{
    if (!thread_) return;
    thread_->quit();
    thread_->wait();
    delete thread_;
}

void AgentWorker::post(std::function<void()> job)
{
    if (threading_ == Threading::inlined) {
        job();
        return;
    }
    QMetaObject::invokeMethod(context_, std::move(job), Qt::QueuedConnection);
}

void AgentWorker::deliver(QObject* owner, std::function<void()> reply)
{
    if (threading_ == Threading::inlined) {
        QPointer<QObject> guard(owner);
        scheduler_.later([guard, reply = std::move(reply)] {
            if (guard) reply();
        });
        return;
    }
    // Queued to the owner: dropped with it when it is destroyed first.
    QMetaObject::invokeMethod(owner, std::move(reply), Qt::QueuedConnection);
}
