// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The engine's fixed set of worker threads, made once and kept until the process ends.
// The calling thread works too, so one thread means no worker at all.
#include <functional>

// 0 means one thread per core. Takes effect at the next RunTasks; changing the count
// replaces the workers, so set it once (the renderer's --threads, tests).
void SetEngineThreads(int count);
// The number of threads RunTasks uses.
int EngineThreads();
// Runs task(index, thread) for index = 0 ... taskCount - 1 and returns when all are done;
// thread (0 ... EngineThreads() - 1) tells a task whose scratch memory it may use. At most
// maxThreads threads (when above 0) take part, and no more than there are tasks: each thread's
// scratch grows only on a thread that takes a task.
void RunTasks(int taskCount, const std::function<void(int index, int thread)>& task, int maxThreads = 0);
// The same on every thread, but the calling thread first runs `beside` while the workers start
// on the tasks, and takes tasks only after it (with no workers, all of them). `beside` hands
// out no tasks.
void RunTasksBeside(int taskCount, const std::function<void(int index, int thread)>& task,
                    const std::function<void()>& beside);
