/*
 * Counting semaphores, reached by id through one map. The map's lock covers just the map and the
 * id counter; each semaphore's own mutex guards its count and deleted flag. Callers take a shared
 * reference out of the map before they lock the semaphore, so one deleted meanwhile stays in
 * memory until its last user lets go.
 */
#include "kit/kernel/OS.h"

#include <map>
#include <memory>

#include "kit/kernel/KillableWait.h"

namespace {

struct Semaphore {
	std::mutex mutex;
	std::condition_variable cv;
	int32 count = 0;
	bool deleted = false;
};

std::mutex gSemMutex;
std::map<sem_id, std::shared_ptr<Semaphore>> gSemaphores;
sem_id gNextSem = 1;

std::shared_ptr<Semaphore> find_sem(sem_id id)
{
	std::lock_guard lock(gSemMutex);
	auto it = gSemaphores.find(id);
	return it == gSemaphores.end() ? nullptr : it->second;
}

}

sem_id create_sem(int32 count, const char*)
{
	if (count < 0)
		return B_BAD_VALUE;
	auto sem = std::make_shared<Semaphore>();
	sem->count = count;
	std::lock_guard lock(gSemMutex);
	sem_id id = gNextSem++;
	gSemaphores[id] = sem;
	return id;
}

status_t delete_sem(sem_id id)
{
	std::shared_ptr<Semaphore> sem;
	{
		std::lock_guard lock(gSemMutex);
		auto it = gSemaphores.find(id);
		if (it == gSemaphores.end())
			return B_BAD_SEM_ID;
		sem = it->second;
		gSemaphores.erase(it);
	}
	{
		// Set under the mutex waiters test it with, so none falls asleep just after looking; they
		// wake and return B_BAD_SEM_ID.
		std::lock_guard lock(sem->mutex);
		sem->deleted = true;
	}
	sem->cv.notify_all();
	return B_OK;
}

status_t acquire_sem(sem_id id)
{
	return acquire_sem_etc(id, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
	auto sem = find_sem(id);
	if (!sem)
		return B_BAD_SEM_ID;
	if (count <= 0)
		return B_BAD_VALUE;
	bigtime_t deadline = B_INFINITE_TIMEOUT;
	// Compared by subtraction so that a huge timeout cannot overflow the sum. With neither flag
	// there is no deadline.
	if (flags & B_RELATIVE_TIMEOUT)
		deadline = timeout >= B_INFINITE_TIMEOUT - system_time() ? B_INFINITE_TIMEOUT
			: system_time() + timeout;
	else if (flags & B_ABSOLUTE_TIMEOUT)
		deadline = timeout;
	std::unique_lock lock(sem->mutex);
	// All or nothing: asking 3 of a count of 2 waits and takes none.
	if (!kit::killable_wait(lock, sem->cv, deadline,
			[&] { return sem->deleted || sem->count >= count; }))
		return (flags & B_RELATIVE_TIMEOUT) && timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	if (sem->deleted)
		return B_BAD_SEM_ID;
	sem->count -= count;
	return B_OK;
}

status_t release_sem(sem_id id)
{
	return release_sem_etc(id, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32)
{
	auto sem = find_sem(id);
	if (!sem)
		return B_BAD_SEM_ID;
	if (count <= 0)
		return B_BAD_VALUE;
	{
		std::lock_guard lock(sem->mutex);
		sem->count += count;
	}
	// Wakes all, since waiters may want different counts: after a release of 1, one wanting 2 may
	// sleep on while another wanting 1 can go.
	sem->cv.notify_all();
	return B_OK;
}

status_t get_sem_count(sem_id id, int32* count)
{
	auto sem = find_sem(id);
	if (!sem || count == nullptr)
		return sem ? B_BAD_VALUE : B_BAD_SEM_ID;
	std::lock_guard lock(sem->mutex);
	*count = sem->count;
	return B_OK;
}
