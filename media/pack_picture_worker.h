#pragma once
#include <QImage>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "packs/pack_reader.h"

namespace tokivu {

// Decodes a chosen pack's pictures on a thread of its own, ahead of the
// scene changes that show them, so that the window's thread does not wait
// on a decoder. It holds only the pictures last wished for, of one pack:
// the scenes that can come next, not all sixteen.
class PackPictureWorker {
public:
    struct Decoded {
        QImage Picture;       // in its slot's format; null when it failed
        std::string Problem;  // why it failed
    };
    // Converts a decoded picture to the form its slot keeps, on the worker's thread.
    using Finish = std::function<QImage(QImage)>;

    explicit PackPictureWorker(Finish finish) : finish_(std::move(finish)) {}
    // Waits for the picture being decoded; the rest are dropped.
    ~PackPictureWorker();
    PackPictureWorker(const PackPictureWorker&) = delete;
    PackPictureWorker& operator=(const PackPictureWorker&) = delete;

    // From now on these pictures of the pack are wanted, in this order:
    // those not decoded yet are decoded, those no longer wanted dropped. Once
    // all are decoded, `ready` is called, on the worker's thread. No pack:
    // nothing is wanted.
    void Want(std::shared_ptr<const Pack> pack, std::vector<std::string> names,
              std::function<void()> ready = {});
    // The pack's picture: decoded already, or waited for if wanted, or
    // decoded here if it was not.
    Decoded Take(const std::shared_ptr<const Pack>& pack, const std::string& name);

private:
    void Run();
    Decoded Decode(const Pack& pack, const std::string& name) const;

    Finish finish_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::shared_ptr<const Pack> pack_;
    std::vector<std::string> wanted_;
    std::map<std::string, Decoded, std::less<>> decoded_;  // of pack_, wanted
    std::function<void()> ready_;
    bool stopping_ = false;
    std::thread thread_;  // started with the first wish
};

}  // namespace tokivu
