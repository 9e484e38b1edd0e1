#include "BackgroundWork.h"

#include <QEventLoop>
#include <QThread>

#include <memory>

void TBackgroundWork::RunAndWait(const std::function<void()>& work)
{
  QEventLoop loop;
  const std::unique_ptr<QThread> thread(QThread::create(work));
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  thread->start();
  // The thread's end may have been told before the loop runs: the signal is
  // queued for this thread, so the loop sees it either way.
  loop.exec();
  thread->wait();
}
