// The blur the eye applies to the points from a step away, as the renderings that search for
// the nearest points measure it: a weighted sum of Gaussians. A change of the points changes
// the squared blurred error by a formula in the error blurred by the Gaussians'
// autocorrelation, which this table holds.
#pragma once

#include <initializer_list>
#include <vector>

namespace tamrilo {

struct Blur {
    double sigma;
    double weight;
};

// On a grid of 2^-24, so that the last bit of a library's exp cannot make the converter and
// the page choose differently.
float onGrid(double value);

// A Gaussian sampled at whole points out to 3 sigma, of sum 1.
std::vector<double> sampledGaussian(double sigma);

class SeenKernel {
  public:
    explicit SeenKernel(std::initializer_list<Blur> blurs);
    int radius() const { return radius_; }
    // Within the radius.
    float operator()(int dx, int dy) const {
        return values_[static_cast<std::size_t>((dy + radius_) * side_ + dx + radius_)];
    }
    // The values at dy, indexed by dx from -radius to radius: for the inner loops, which an
    // unoptimised build runs too.
    const float* row(int dy) const {
        return values_.data() + static_cast<std::size_t>((dy + radius_) * side_ + radius_);
    }
    // Anywhere; 0 beyond the radius.
    float at(int dx, int dy) const {
        return dx < -radius_ || dx > radius_ || dy < -radius_ || dy > radius_ ? 0.0f
                                                                              : (*this)(dx, dy);
    }

  private:
    int radius_ = 0;
    int side_ = 0;
    std::vector<float> values_;
};

}  // namespace tamrilo
