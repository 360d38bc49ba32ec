/*
 * Draws one marker of a predefined OpenCV dictionary into a byte array; a request OpenCV rejects
 * yields size 0 and no pixels.
 */
#include "artracker/MarkerImage.h"

#include <opencv2/aruco.hpp>

MarkerImage MarkerImage::Draw(int markerId, int pixels, int dictionary) {
    MarkerImage out;
    cv::Mat img;
    try {
        cv::aruco::drawMarker(cv::aruco::getPredefinedDictionary(dictionary), markerId, pixels, img, 1);
    } catch (const cv::Exception&) {
        return out;
    }
    out.size = img.cols;
    out.grey.assign(img.datastart, img.dataend);
    return out;
}
