#pragma once

// While one lives, the app can have no inotify instance: inotify_init1 fails with EMFILE, as it
// does when a busy desktop has taken all of the user's instances (fs.inotify.max_user_instances).
// Everything else opens as usual, so what stands in for the watches can still read. An instance
// the process already holds stays usable, as it does on a real system.
class NoInotifyInstance {
public:
    NoInotifyInstance();
    ~NoInotifyInstance();
    NoInotifyInstance(const NoInotifyInstance&) = delete;
    NoInotifyInstance& operator=(const NoInotifyInstance&) = delete;
};
