/*
 * Converts between degrees, unit quaternions and affine matrices. EulerAngles and TRS share one
 * quaternion-to-matrix helper, so the angles read back and the matrices built follow the same
 * convention: column vectors, with the translation in the fourth column. The functions keep no
 * state between calls.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <numbers>

namespace engine {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here. Results within 1e-4 of
// a full turn snap to 0, so rounding noise such as -0.00001 does not read as nearly 360.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f - 1e-4f) r = 0;
  return r;
}

// Rows and columns of the rotation matrix of a unit quaternion.
void RotationMatrix(const Quat& q, float r[3][3]) {
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r[0][0] = 1 - 2 * (yy + zz);
  r[0][1] = 2 * (xy - wz);
  r[0][2] = 2 * (xz + wy);
  r[1][0] = 2 * (xy + wz);
  r[1][1] = 1 - 2 * (xx + zz);
  r[1][2] = 2 * (yz - wx);
  r[2][0] = 2 * (xz - wy);
  r[2][1] = 2 * (yz + wx);
  r[2][2] = 1 - 2 * (xx + yy);
}
}  // namespace

// The axis may have any nonzero length. The half angle is needed because rotating a vector applies
// the quaternion twice: 90 degrees about y gives (0, 0.7071, 0, 0.7071).
Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

// The rightmost factor acts first. EulerAngles depends on this exact order, which makes r[1][2]
// equal to -sin(x), so change the two together.
Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
}

Vec3 Quat::EulerAngles() const {
  float r[3][3];
  RotationMatrix(Normalized(), r);
  // Rounding can push the sine slightly past 1, where asin would return NaN.
  float sx = std::clamp(-r[1][2], -1.0f, 1.0f);
  float ax = std::asin(sx);
  float ay, az;
  // Beyond about 89.7 degrees of x, cos(x) nearly vanishes and y and z turn about almost the same
  // axis. The other branch then gives the whole turn to y and sets z to 0.
  if (std::fabs(sx) < 0.99999f) {
    ay = std::atan2(r[0][2], r[2][2]);
    az = std::atan2(r[1][0], r[1][1]);
  } else {
    ay = std::atan2(-r[2][0], r[0][0]);
    az = 0;
  }
  return {Wrap360(ax * kRadToDeg), Wrap360(ay * kRadToDeg), Wrap360(az * kRadToDeg)};
}

// Scaling the columns makes scale act first, then rotation, then translation. q must already be
// unit length, as it is not normalised here.
Mat4 Mat4::TRS(Vec3 t, Quat q, Vec3 s) {
  float r[3][3];
  RotationMatrix(q, r);
  Mat4 out;
  for (int row = 0; row < 3; ++row) {
    out.at(row, 0) = r[row][0] * s.x;
    out.at(row, 1) = r[row][1] * s.y;
    out.at(row, 2) = r[row][2] * s.z;
    out.at(row, 3) = 0;
  }
  out.at(0, 3) = t.x;
  out.at(1, 3) = t.y;
  out.at(2, 3) = t.z;
  out.at(3, 0) = out.at(3, 1) = out.at(3, 2) = 0;
  out.at(3, 3) = 1;
  return out;
}

// The product applies o first, then this matrix.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 out;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, col);
      out.at(row, col) = sum;
    }
  return out;
}

Vec3 Mat4::MultiplyPoint(Vec3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::MultiplyVector(Vec3 v) const {
  return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
          at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
}

Mat4 Mat4::InverseAffine() const {
  // Inverse of the upper 3x3 by cofactors, then the translation.
  float a = at(0, 0), b = at(0, 1), c = at(0, 2);
  float d = at(1, 0), e = at(1, 1), f = at(1, 2);
  float g = at(2, 0), h = at(2, 1), i = at(2, 2);
  float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  Mat4 out;
  // A matrix that flattens space, such as one with a zero scale on an axis, has no inverse; the
  // result is then the identity that out starts as. A uniform scale of 1e-7 (determinant 1e-21)
  // also counts as flat.
  if (std::fabs(det) < 1e-20f) return out;
  float inv = 1.0f / det;
  out.at(0, 0) = (e * i - f * h) * inv;
  out.at(0, 1) = (c * h - b * i) * inv;
  out.at(0, 2) = (b * f - c * e) * inv;
  out.at(1, 0) = (f * g - d * i) * inv;
  out.at(1, 1) = (a * i - c * g) * inv;
  out.at(1, 2) = (c * d - a * f) * inv;
  out.at(2, 0) = (d * h - e * g) * inv;
  out.at(2, 1) = (b * g - a * h) * inv;
  out.at(2, 2) = (a * e - b * d) * inv;
  // Undoing p' = M*p + t gives p = inv(M)*p' - inv(M)*t. MultiplyVector reads only the upper 3x3,
  // so out can be used before its last column is filled.
  Vec3 t{at(0, 3), at(1, 3), at(2, 3)};
  Vec3 it = out.MultiplyVector(t);
  out.at(0, 3) = -it.x;
  out.at(1, 3) = -it.y;
  out.at(2, 3) = -it.z;
  return out;
}

}  // namespace engine
