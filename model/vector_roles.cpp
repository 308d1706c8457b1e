#include "vector_roles.h"

#include "evaluation.h"

namespace velorin {

vector_roles roles_of(coefficient_vector vector, int terms)
{
    const bool affine = terms == affine_terms;
    using enum quantity;
    switch (vector) {
    case coefficient_vector::c_x:
        return affine ? vector_roles{longitude, latitude, x} : vector_roles{latitude, longitude, x};
    case coefficient_vector::c_y:
        return affine ? vector_roles{latitude, longitude, y} : vector_roles{longitude, latitude, y};
    case coefficient_vector::c_long:
        return affine ? vector_roles{x, y, longitude} : vector_roles{y, x, longitude};
    case coefficient_vector::c_lat:
        break;
    }
    return affine ? vector_roles{y, x, latitude} : vector_roles{x, y, latitude};
}

namespace {

// The polynomial of `terms` values at c, with the variables in the places
// the vector's roles give them; `first` and `second` are the two variables
// of the vector's side (latitude and longitude, or X and Y).
double value_by_roles(const double* c, int terms, coefficient_vector vector, quantity first_kind,
                      double first, double second)
{
    const vector_roles roles = roles_of(vector, terms);
    const double u = roles.u == first_kind ? first : second;
    const double v = roles.v == first_kind ? first : second;
    return terms == affine_terms ? affine_value(c, u, v) : biquad_value(c, u, v);
}

}  // namespace

double value_at_position(const double* c, int terms, coefficient_vector vector, double lat,
                         double lon)
{
    return value_by_roles(c, terms, vector, quantity::latitude, lat, lon);
}

double value_at_pixel(const double* c, int terms, coefficient_vector vector, double x, double y)
{
    return value_by_roles(c, terms, vector, quantity::x, x, y);
}

}  // namespace velorin
