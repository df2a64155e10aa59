// The operating system's own in-app review prompt, where there is one.
#pragma once

class IOSReviewRequest {
public:
    IOSReviewRequest() = delete;
    /// Asks for the prompt; elsewhere than iOS it writes one line to the debug log and does nothing.
    static void RequestReview();
};
