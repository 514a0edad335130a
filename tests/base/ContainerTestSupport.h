// Fixture elements that record their destruction, to prove who owns what.
#pragma once

#include <vector>

struct DestroyLog {
    std::vector<int> ids;
    int Count(int id) const {
        int n = 0;
        for (int x : ids)
            n += x == id;
        return n;
    }
};

struct Counted {
    Counted(int id_, DestroyLog& log_) : id(id_), log(log_) {}
    virtual ~Counted() { log.ids.push_back(id); }
    int id;
    DestroyLog& log;
};
